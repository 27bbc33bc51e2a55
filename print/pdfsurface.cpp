// SPDX-License-Identifier: MIT
#include "print/pdfsurface.h"

#include "core/outputfile.h"
#include "core/settingsstore.h"

#include <QPdfWriter>

PdfSurface::PdfSurface(const QString &filePath, const QPageSize &pageSize, QPageLayout::Orientation orientation)
    : m_filePath(filePath), m_file(std::make_unique<OutputFile>(filePath))
{
    setPort(filePath);
    setDeviceName(QStringLiteral("PDF"));
    if (!m_file->open(QIODevice::WriteOnly)) {
        reportFailure(m_file->failureMessage());
        return;
    }
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    m_writer->setResolution(Resolution);
    m_writer->setCreator(SettingsStore::appName);
    m_writer->setTitle(SettingsStore::appName);
    // No margins: the painter's origin is the paper's corner.
    m_writer->setPageLayout(QPageLayout(pageSize, orientation, QMarginsF(0, 0, 0, 0)));
    begin(m_writer.get());
}

PdfSurface::~PdfSurface()
{
    if (!m_finished)
        killDoc();
}

bool PdfSurface::endDoc()
{
    if (m_finished)
        return !failed();
    m_finished = true;
    QPainterSurface::endDoc();
    if (failed() || !m_file->isOpen()) {
        m_file->cancelWriting();
        return false;
    }
    // The writer has put the whole file out, but does not look whether the
    // device took it: the file tells, and is put in place only when it did.
    if (!m_file->commit()) {
        reportFailure(m_file->failureMessage());
        return false;
    }
    return true;
}

void PdfSurface::killDoc()
{
    m_finished = true;
    QPainterSurface::killDoc();
    if (m_file->isOpen())
        m_file->cancelWriting();
}
