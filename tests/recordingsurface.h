// SPDX-License-Identifier: MIT
#pragma once

#include "print/drawingsurface.h"

#include <QList>
#include <QLocale>

#include <cmath>

// Records every drawing operation with the font and colour in force, for
// geometry tests without pixels. Text measures are simple and exact: a
// character is half its font size wide (in points, 20 twips each) and a line
// is as high as the font size.
class RecordingSurface : public DrawingSurface
{
public:
    enum class Kind { Text, Line, Circle, Sector, Picture, Fill, Frame, NewPage, EndDoc, KillDoc, Cls };
    struct Operation
    {
        Kind kind;
        QString text;
        double x = 0;
        double y = 0;
        double x2 = 0; // line end, or picture width
        double y2 = 0; // line end, or picture height
        double radius = 0;
        double startAngle = 0;
        double endAngle = 0;
        QString fontName;
        double fontSize = 0;
        bool bold = false;
        bool italic = false;
        QColor colour;
        QSize pictureSize;
    };

    explicit RecordingSurface(bool printer = true, double width = 11906, double height = 16838)
        : m_printer(printer), m_width(width), m_height(height)
    {
    }

    static double widthOf(const QString &text, double points) { return text.size() * points * 10; }
    static double heightOf(double points) { return points * 20; }
    // A month title in English ("2027 January", "April"), whatever size a grid gave it.
    static bool isEnglishMonthTitle(const QString &text)
    {
        for (int m = 1; m <= 12; ++m)
            if (text.contains(QLocale(QLocale::English).monthName(m)))
                return true;
        return false;
    }

    bool isPrinter() const override { return m_printer; }
    void setFontName(const QString &name) override { m_fontName = name; }
    void setFontSize(double points) override { m_fontSize = points; }
    void setFontBold(bool bold) override { m_bold = bold; }
    void setFontItalic(bool italic) override { m_italic = italic; }
    QString fontName() const override { return m_fontName; }
    double fontSize() const override { return m_fontSize; }
    void setForeColor(const QColor &colour) override { m_colour = colour; }
    void setCurrentX(double x) override { m_x = x; }
    void setCurrentY(double y) override { m_y = y; }
    double currentX() const override { return m_x; }
    double currentY() const override { return m_y; }
    void print(const QString &text) override
    {
        Operation op = current(Kind::Text);
        op.text = text;
        op.x = m_x;
        op.y = m_y;
        record(op);
    }
    double textWidth(const QString &text) override
    {
        double widest = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, widthOf(line, m_fontSize));
        return widest;
    }
    double textHeight(const QString &text) override { return heightOf(m_fontSize) * (text.count(u'\n') + 1); }
    void line(double x1, double y1, double x2, double y2, const QColor &colour) override
    {
        recordShape(Kind::Line, x1, y1, x2, y2, colour);
    }
    void fillRectangle(double left, double top, double width, double height, const QColor &colour) override
    {
        recordShape(Kind::Fill, left, top, width, height, colour);
    }
    void drawRectangle(double left, double top, double width, double height, const QColor &colour) override
    {
        recordShape(Kind::Frame, left, top, width, height, colour);
    }
    void circle(double centreX, double centreY, double radius, const QColor &colour, double startAngle,
        double endAngle) override
    {
        Operation op = current(Kind::Circle);
        op.x = centreX;
        op.y = centreY;
        op.radius = radius;
        op.colour = colour;
        op.startAngle = startAngle;
        op.endAngle = endAngle;
        record(op);
    }
    void fillSector(double centreX, double centreY, double radius, const QColor &colour, double startAngle,
        double spanAngle) override
    {
        Operation op = current(Kind::Sector);
        op.x = centreX;
        op.y = centreY;
        op.radius = radius;
        op.colour = colour;
        op.startAngle = startAngle;
        op.endAngle = startAngle + spanAngle;
        record(op);
    }
    void paintPicture(const QImage &picture, double left, double top, double width, double height) override
    {
        Operation op = current(Kind::Picture);
        op.x = left;
        op.y = top;
        op.x2 = width;
        op.y2 = height;
        op.pictureSize = picture.size();
        record(op);
    }
    QSize picturePixelsFor(double width, double height) const override
    {
        return QSize(int(std::ceil(width / 15)), int(std::ceil(height / 15)));
    }
    void setScaleLeft(double twips) override { scaleLeft = twips; }
    void setScaleTop(double twips) override { scaleTop = twips; }
    double drawableLeft() const override { return drawableOffset; }
    double drawableTop() const override { return drawableOffset; }
    double width() const override { return m_width; }
    double height() const override { return m_height; }
    QString port() const override { return QStringLiteral("/tmp/out.pdf"); }
    QString deviceName() const override { return QStringLiteral("PDF"); }
    bool newPage() override
    {
        record(current(Kind::NewPage));
        return !m_failed;
    }
    bool endDoc() override
    {
        record(current(Kind::EndDoc));
        return !m_failed && !failEndDoc;
    }
    void killDoc() override { record(current(Kind::KillDoc)); }
    bool failed() const override { return m_failed; }
    QString errorString() const override { return m_failed || failEndDoc ? QStringLiteral("disk full") : QString(); }
    void cls() override { record(current(Kind::Cls)); }

    QList<Operation> of(Kind kind) const
    {
        QList<Operation> found;
        for (const Operation &op : operations)
            if (op.kind == kind)
                found << op;
        return found;
    }
    QList<Operation> texts(const QString &text) const
    {
        QList<Operation> found;
        for (const Operation &op : operations)
            if (op.kind == Kind::Text && op.text == text)
                found << op;
        return found;
    }
    int count(Kind kind) const { return int(of(kind).size()); }
    // The font size of the text's first writing, or -1 when it was never
    // written, so that a check fails instead of reading past the list.
    double fontSizeOf(const QString &text) const
    {
        const QList<Operation> found = texts(text);
        return found.isEmpty() ? -1 : found.first().fontSize;
    }

    QList<Operation> operations;
    double scaleLeft = 0;
    double scaleTop = 0;
    double drawableOffset = 0;
    // The printer fails once this many operations have been recorded (-1: never).
    int failAfter = -1;
    bool failEndDoc = false;

private:
    Operation current(Kind kind) const
    {
        Operation op { kind };
        op.fontName = m_fontName;
        op.fontSize = m_fontSize;
        op.bold = m_bold;
        op.italic = m_italic;
        op.colour = m_colour;
        return op;
    }
    // A line (x2, y2 its end) or a rectangle (x2, y2 its width and height).
    void recordShape(Kind kind, double x, double y, double x2, double y2, const QColor &colour)
    {
        Operation op = current(kind);
        op.x = x;
        op.y = y;
        op.x2 = x2;
        op.y2 = y2;
        op.colour = colour;
        record(op);
    }
    void record(const Operation &op)
    {
        operations << op;
        if (failAfter >= 0 && operations.size() >= failAfter)
            m_failed = true;
    }

    bool m_printer;
    double m_width;
    double m_height;
    QString m_fontName;
    double m_fontSize = 10;
    bool m_bold = false;
    bool m_italic = false;
    QColor m_colour = Qt::black;
    double m_x = 0;
    double m_y = 0;
    bool m_failed = false;
};
