// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QDialog>
#include <QSizeF>
#include <QStringList>

#include <functional>

class Messenger;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
struct MonthRecord;

// What the file open dialog of a month picture is opened with.
struct PictureFileRequest
{
    QString title;
    QStringList nameFilters;
    QString defaultSuffix;
    QString initialFolder;
};

// Returns the chosen file's full path, or an empty text when cancelled.
using PictureFileChooser = std::function<QString(const PictureFileRequest &request, QWidget *parent)>;
// Qt's own file dialog, its filters shown by their names alone, with a Help
// button when there is help to open.
QString choosePictureFile(
    const PictureFileRequest &request, QWidget *parent, const std::function<void()> &openHelp = {});

// The preview box after fitting a picture into it: a wide picture keeps the
// box's width, any other keeps its height; the proportions are the picture's.
QSizeF fittedPreview(const QSizeF &box, const QSize &picture);

// PIKOGM: the picture file and the memo of one month.
class MonthPictureDialog : public QDialog
{
public:
    MonthPictureDialog(MonthRecord &record, const QDate &month, Messenger &messenger, PictureFileChooser chooseFile,
        QWidget *parent = nullptr);

    static QString caption(const QDate &month);
    static QSize sizeTwips() { return QSize(6795, 2550); }
    static QSizeF initialPreviewTwips() { return QSizeF(2300, 2300); }

    // The file dialog's settings for the current path box.
    PictureFileRequest fileRequest() const;
    void browse();
    // Shows the picture named in the path box; reports one that cannot be loaded.
    void showPicture();
    // Stores the path and the memo into the month's record.
    void store();
    QSizeF previewTwips() const { return m_previewTwips; }

private:
    MonthRecord &m_record;
    QDate m_month;
    Messenger &m_messenger;
    PictureFileChooser m_chooseFile;
    QSizeF m_previewTwips;
    QLabel *m_preview;
    QLabel *m_holder;
    QPlainTextEdit *m_memo;
    QLineEdit *m_path;
};
