// SPDX-License-Identifier: MIT
#pragma once

#include "paintersurface.h"

#include <QPageLayout>
#include <QPageSize>

#include <memory>

class QPdfWriter;
class QSaveFile;

// A print job into a PDF file, laid out from the paper's corner (no margins).
// The file appears only when endDoc() has written it to its end; killDoc() or
// a failure leaves no file, nor the earlier one touched.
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
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    bool m_finished = false;
};
