// SPDX-License-Identifier: MIT
#pragma once

#include "print/paintersurface.h"

#include <QPageLayout>
#include <QPageSize>

#include <memory>

class QPdfWriter;
class OutputFile;

// A print job into a PDF file, laid out from the paper's corner (no margins),
// by the rule of OutputFile ("-", devices, FIFOs, links, read-only files).
// The file appears only when endDoc() has written it to its end, every byte
// checked; killDoc() or a failure (a full disk) leaves no file, nor the
// earlier one touched, and sends nothing into a device or FIFO.
class PdfSurface : public QPainterSurface
{
public:
    static constexpr int Resolution = 600;

    PdfSurface(const QString &filePath, const QPageSize &pageSize,
        QPageLayout::Orientation orientation = QPageLayout::Portrait);
    ~PdfSurface() override;

    bool endDoc() override;
    void killDoc() override;

    QString filePath() const { return m_filePath; }

private:
    QString m_filePath;
    std::unique_ptr<OutputFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    bool m_finished = false;
};
