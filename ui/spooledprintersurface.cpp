// SPDX-License-Identifier: MIT
#include "spooledprintersurface.h"

#include "paintersurface.h"

#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

SpooledPrinterSurface::SpooledPrinterSurface(std::unique_ptr<QPrinter> printer) : m_printer(std::move(printer))
{
    if (m_printer->outputFormat() == QPrinter::PdfFormat) {
        m_port = m_printer->outputFileName();
        m_deviceName = QStringLiteral("PDF");
    } else {
        m_port = m_printer->printerName();
        m_deviceName = QPrinterInfo::printerInfo(m_port).description();
        if (m_deviceName.isEmpty())
            m_deviceName = m_port;
    }

    m_sink.open(QIODevice::WriteOnly);
    m_layoutWriter = std::make_unique<QPdfWriter>(&m_sink);
    m_layoutWriter->setResolution(m_printer->resolution());
    m_layoutWriter->setPageLayout(m_printer->pageLayout());
    m_layout = std::make_unique<QPainterSurface>(m_layoutWriter.get());
}

SpooledPrinterSurface::~SpooledPrinterSurface()
{
    if (!m_finished)
        killDoc();
}

void SpooledPrinterSurface::keep(std::function<void(DrawingSurface &)> operation)
{
    operation(*m_layout);
    m_operations.push_back(std::move(operation));
}

void SpooledPrinterSurface::fail(const QString &reason)
{
    if (!m_failed)
        m_errorString = reason;
    m_failed = true;
}

void SpooledPrinterSurface::setFontName(const QString &name)
{
    keep([name](DrawingSurface &s) { s.setFontName(name); });
}

void SpooledPrinterSurface::setFontSize(double points)
{
    keep([points](DrawingSurface &s) { s.setFontSize(points); });
}

void SpooledPrinterSurface::setFontBold(bool bold)
{
    keep([bold](DrawingSurface &s) { s.setFontBold(bold); });
}

void SpooledPrinterSurface::setFontItalic(bool italic)
{
    keep([italic](DrawingSurface &s) { s.setFontItalic(italic); });
}

QString SpooledPrinterSurface::fontName() const
{
    return m_layout->fontName();
}

double SpooledPrinterSurface::fontSize() const
{
    return m_layout->fontSize();
}

void SpooledPrinterSurface::setForeColor(const QColor &colour)
{
    keep([colour](DrawingSurface &s) { s.setForeColor(colour); });
}

void SpooledPrinterSurface::setCurrentX(double x)
{
    keep([x](DrawingSurface &s) { s.setCurrentX(x); });
}

void SpooledPrinterSurface::setCurrentY(double y)
{
    keep([y](DrawingSurface &s) { s.setCurrentY(y); });
}

double SpooledPrinterSurface::currentX() const
{
    return m_layout->currentX();
}

double SpooledPrinterSurface::currentY() const
{
    return m_layout->currentY();
}

void SpooledPrinterSurface::print(const QString &text)
{
    keep([text](DrawingSurface &s) { s.print(text); });
}

double SpooledPrinterSurface::textWidth(const QString &text)
{
    return m_layout->textWidth(text);
}

double SpooledPrinterSurface::textHeight(const QString &text)
{
    return m_layout->textHeight(text);
}

void SpooledPrinterSurface::line(double x1, double y1, double x2, double y2, const QColor &colour)
{
    keep([=](DrawingSurface &s) { s.line(x1, y1, x2, y2, colour); });
}

void SpooledPrinterSurface::fillRectangle(double left, double top, double width, double height, const QColor &colour)
{
    keep([=](DrawingSurface &s) { s.fillRectangle(left, top, width, height, colour); });
}

void SpooledPrinterSurface::drawRectangle(double left, double top, double width, double height, const QColor &colour)
{
    keep([=](DrawingSurface &s) { s.drawRectangle(left, top, width, height, colour); });
}

void SpooledPrinterSurface::circle(
    double centreX, double centreY, double radius, const QColor &colour, double startAngle, double endAngle)
{
    keep([=](DrawingSurface &s) { s.circle(centreX, centreY, radius, colour, startAngle, endAngle); });
}

void SpooledPrinterSurface::paintPicture(const QImage &picture, double left, double top, double width, double height)
{
    // QImage is shared, not copied, by the kept operation.
    keep([=](DrawingSurface &s) { s.paintPicture(picture, left, top, width, height); });
}

QSize SpooledPrinterSurface::picturePixelsFor(double width, double height) const
{
    return m_layout->picturePixelsFor(width, height);
}

void SpooledPrinterSurface::setScaleLeft(double twips)
{
    keep([twips](DrawingSurface &s) { s.setScaleLeft(twips); });
}

void SpooledPrinterSurface::setScaleTop(double twips)
{
    keep([twips](DrawingSurface &s) { s.setScaleTop(twips); });
}

double SpooledPrinterSurface::drawableLeft() const
{
    return m_layout->drawableLeft();
}

double SpooledPrinterSurface::drawableTop() const
{
    return m_layout->drawableTop();
}

double SpooledPrinterSurface::width() const
{
    return m_layout->width();
}

double SpooledPrinterSurface::height() const
{
    return m_layout->height();
}

bool SpooledPrinterSurface::newPage()
{
    if (failed())
        return false;
    keep([](DrawingSurface &s) { s.newPage(); });
    return !failed();
}

bool SpooledPrinterSurface::endDoc()
{
    if (m_finished)
        return !failed();
    m_finished = true;
    m_layout->killDoc();
    if (failed()) {
        m_operations.clear();
        return false;
    }

    {
        QPainterSurface printerSurface(m_printer.get());
        for (const auto &operation : m_operations) {
            if (printerSurface.failed())
                break;
            operation(printerSurface);
        }
        m_operations.clear();
        if (!printerSurface.endDoc() || printerSurface.failed())
            fail(printerSurface.errorString());
    }
    if (m_printer->printerState() == QPrinter::Error)
        fail(QStringLiteral("%1 に印刷できません。").arg(m_port));
    return !failed();
}

void SpooledPrinterSurface::killDoc()
{
    m_finished = true;
    m_layout->killDoc();
    m_operations.clear();
}

bool SpooledPrinterSurface::failed() const
{
    return m_failed || m_layout->failed();
}

QString SpooledPrinterSurface::errorString() const
{
    return m_failed ? m_errorString : m_layout->errorString();
}
