// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

// What the page and the month grids are drawn on: the printer, a PDF file or
// the page setup's preview. Every length is in twips (1/1440 inch), counted
// from the coordinate origin (ScaleLeft, ScaleTop); the surface converts to
// its device on the way out. Font sizes are points on the device, whatever
// its resolution. Every call stays pure virtual: the PNG band surface
// implements them all and records each one that draws or sets what drawing
// uses, so a new call cannot reach the page's first band only.
class DrawingSurface
{
public:
    virtual ~DrawingSurface() = default;

    // True for the printer and PDF side (pages, jobs, failures), false for the preview.
    virtual bool isPrinter() const = 0;

    // The font of all text operations after it, set one property at a time.
    // Windows face names ("ＭＳ 明朝") are mapped to installed fonts.
    virtual void setFontName(const QString &name) = 0;
    virtual void setFontSize(double points) = 0;
    virtual void setFontBold(bool bold) = 0;
    virtual void setFontItalic(bool italic) = 0;
    virtual QString fontName() const = 0;
    virtual double fontSize() const = 0;

    // ForeColor: the colour of the text written after it.
    virtual void setForeColor(const QColor &colour) = 0;

    // CurrentX, CurrentY: where the next text's top-left corner goes.
    virtual void setCurrentX(double x) = 0;
    virtual void setCurrentY(double y) = 0;
    virtual double currentX() const = 0;
    virtual double currentY() const = 0;
    // Writes text with its top-left corner at the current point; the point stays.
    virtual void print(const QString &text) = 0;
    // The width of the text and the height of one line, in the current font.
    virtual double textWidth(const QString &text) = 0;
    virtual double textHeight(const QString &text) = 0;

    // A straight line one unit wide.
    virtual void line(double x1, double y1, double x2, double y2, const QColor &colour) = 0;
    // The preview's paper and frames.
    virtual void fillRectangle(double left, double top, double width, double height, const QColor &colour) = 0;
    virtual void drawRectangle(double left, double top, double width, double height, const QColor &colour) = 0;
    // An arc of a circle from startAngle to endAngle, in radians counter-clockwise
    // from the positive x axis as seen on the paper.
    virtual void circle(
        double centreX, double centreY, double radius, const QColor &colour, double startAngle, double endAngle)
        = 0;
    // A sector of a disc filled, from startAngle over spanAngle (radians, as
    // circle()); the old calendar's moon is made of these.
    virtual void fillSector(
        double centreX, double centreY, double radius, const QColor &colour, double startAngle, double spanAngle)
        = 0;
    // PaintPicture: the whole picture stretched into the rectangle.
    virtual void paintPicture(const QImage &picture, double left, double top, double width, double height) = 0;
    // The pixel size worth decoding a picture at for a rectangle of that size
    // here (the device's pixels, capped at the detail paper can show).
    virtual QSize picturePixelsFor(double width, double height) const = 0;

    // ScaleLeft, ScaleTop: the coordinates of the drawable area's top-left corner.
    virtual void setScaleLeft(double twips) = 0;
    virtual void setScaleTop(double twips) = 0;
    // Where the drawable area's top-left corner lies from the paper's corner:
    // 0 for a full-page device; giving these to setScaleLeft/Top counts every
    // place from the paper's corner.
    virtual double drawableLeft() const = 0;
    virtual double drawableTop() const = 0;

    // Printer side.
    // Width, Height: the whole paper of the chosen size and orientation.
    virtual double width() const = 0;
    virtual double height() const = 0;
    // Port and DeviceName for the status text: a PDF's port is its file path.
    virtual QString port() const = 0;
    virtual QString deviceName() const = 0;
    // Ends the page; a new sheet starts only when something is drawn on it,
    // so a job never ends with a blank sheet. False (and failed()) when the
    // device refuses it.
    virtual bool newPage() = 0;
    // Ends the job and hands it over (a PDF is written to its end and put in
    // place); false, with errorString(), when that fails.
    virtual bool endDoc() = 0;
    // Cancels the job: nothing of it is printed, no partial file is left.
    virtual void killDoc() = 0;
    // The failure signal: the device could not begin, refused a page or a write.
    virtual bool failed() const = 0;
    virtual QString errorString() const = 0;

    // Preview side: clears everything drawn (Cls).
    virtual void cls() = 0;
};
