// SPDX-License-Identifier: MIT
#pragma once

#include "drawingsurface.h"

#include <QIODevice>

#include <functional>
#include <memory>
#include <vector>

class QPainterSurface;
class QPdfWriter;
class QPrinter;

// A print job on a QPrinter that reaches the printer only at EndDoc.
//
// Once a painter has begun on a CUPS queue, Qt cannot take the job back:
// ending the painter submits it and abort() does nothing. So the pages are
// drawn twice: first onto a throw-away PDF at the printer's resolution and
// paper, which measures text exactly as the printer will, while every drawing
// operation is kept; EndDoc then plays the kept operations onto the printer.
// KillDoc drops them, and nothing of the job is printed.
class SpooledPrinterSurface : public DrawingSurface
{
public:
    // The printer is set up already (queue or PDF file, paper, full page).
    explicit SpooledPrinterSurface(std::unique_ptr<QPrinter> printer);
    ~SpooledPrinterSurface() override;

    bool isPrinter() const override { return true; }

    void setFontName(const QString &name) override;
    void setFontSize(double points) override;
    void setFontBold(bool bold) override;
    void setFontItalic(bool italic) override;
    QString fontName() const override;
    double fontSize() const override;
    void setForeColor(const QColor &colour) override;

    void setCurrentX(double x) override;
    void setCurrentY(double y) override;
    double currentX() const override;
    double currentY() const override;
    void print(const QString &text) override;
    double textWidth(const QString &text) override;
    double textHeight(const QString &text) override;

    void line(double x1, double y1, double x2, double y2, const QColor &colour) override;
    void fillRectangle(double left, double top, double width, double height, const QColor &colour) override;
    void drawRectangle(double left, double top, double width, double height, const QColor &colour) override;
    void circle(double centreX, double centreY, double radius, const QColor &colour, double startAngle,
        double endAngle) override;
    void paintPicture(const QImage &picture, double left, double top, double width, double height) override;
    QSize picturePixelsFor(double width, double height) const override;

    void setScaleLeft(double twips) override;
    void setScaleTop(double twips) override;
    double drawableLeft() const override;
    double drawableTop() const override;

    double width() const override;
    double height() const override;
    QString port() const override { return m_port; }
    QString deviceName() const override { return m_deviceName; }
    bool newPage() override;
    bool endDoc() override;
    void killDoc() override;
    bool failed() const override;
    QString errorString() const override;

    void cls() override { }

    QPrinter &printer() const { return *m_printer; }
    // Drawing operations kept for the printer so far.
    int keptOperations() const { return static_cast<int>(m_operations.size()); }

private:
    // Writes nowhere: the layout pass needs a PDF engine, not its file.
    class Sink : public QIODevice
    {
    protected:
        qint64 readData(char *, qint64) override { return -1; }
        qint64 writeData(const char *, qint64 length) override { return length; }
    };

    void keep(std::function<void(DrawingSurface &)> operation);
    void fail(const QString &reason);

    std::unique_ptr<QPrinter> m_printer;
    Sink m_sink;
    std::unique_ptr<QPdfWriter> m_layoutWriter;
    std::unique_ptr<QPainterSurface> m_layout;
    std::vector<std::function<void(DrawingSurface &)>> m_operations;
    QString m_port;
    QString m_deviceName;
    bool m_finished = false;
    bool m_failed = false;
    QString m_errorString;
};
