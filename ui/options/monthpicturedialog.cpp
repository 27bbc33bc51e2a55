// SPDX-License-Identifier: MIT
#include "ui/options/monthpicturedialog.h"

#include "core/calendarmodel.h"
#include "core/messenger.h"
#include "core/settingsstore.h"
#include "print/pictureloader.h"
#include "ui/common/filedialogshape.h"
#include "ui/common/twips.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
constexpr Qt::WindowFlags fixedDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
    | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
} // namespace

QString choosePictureFile(const PictureFileRequest &request, QWidget *parent, const std::function<void()> &openHelp)
{
    QFileDialog dialog(parent, request.title, request.initialFolder);
    dialog.setObjectName(QStringLiteral("CommonDialog1"));
    // Only Qt's own dialog can take a Help button.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(request.nameFilters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setOption(QFileDialog::ReadOnly, false);
    FileDialogShape::apply(dialog);
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    if (openHelp && buttons) {
        QPushButton *help = buttons->addButton(QDialogButtonBox::Help);
        help->setText(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
        QObject::connect(buttons, &QDialogButtonBox::helpRequested, &dialog, [&openHelp] { openHelp(); });
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

QSizeF fittedPreview(const QSizeF &box, const QSize &picture)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return box;
    if (picture.width() > picture.height())
        return QSizeF(box.width(), picture.height() * (box.width() / picture.width()));
    return QSizeF(picture.width() * (box.height() / picture.height()), box.height());
}

QString MonthPictureDialog::caption(const QDate &month)
{
    return QStringLiteral("画像とメモの設定（") + SettingText::fromMonth(month) + QStringLiteral("）");
}

MonthPictureDialog::MonthPictureDialog(
    MonthRecord &record, const QDate &month, Messenger &messenger, PictureFileChooser chooseFile, QWidget *parent)
    : QDialog(parent, fixedDialogFlags), m_record(record), m_month(month), m_messenger(messenger),
      m_chooseFile(std::move(chooseFile)), m_previewTwips(initialPreviewTwips())
{
    setObjectName(QStringLiteral("PIKOGM"));
    setFixedSize(Twips::toPixels(sizeTwips(), this));

    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("Image2"));
    m_preview->setFrameShape(QFrame::Box);
    m_preview->setScaledContents(true);
    m_preview->setGeometry(Twips::toPixels(120, 120, 2300, 2300, this));

    // Holds the picture at its natural size, out of sight.
    m_holder = new QLabel(this);
    m_holder->setObjectName(QStringLiteral("Image1"));
    m_holder->hide();

    auto *memoLabel = new QLabel(QStringLiteral("月のメモ"), this);
    memoLabel->setObjectName(QStringLiteral("Label1(0)"));
    memoLabel->setGeometry(Twips::toPixels(2520, 60, 1215, 240, this));

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Text1"));
    m_memo->setGeometry(Twips::toPixels(2520, 300, 4155, 735, this));
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setTabChangesFocus(true);

    auto *pathLabel = new QLabel(QStringLiteral("ファイル名称"), this);
    pathLabel->setObjectName(QStringLiteral("Label1(1)"));
    pathLabel->setGeometry(Twips::toPixels(2520, 1260, 1215, 240, this));

    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("Text2"));
    m_path->setGeometry(Twips::toPixels(2520, 1500, 2235, 270, this));

    auto *browseButton = new QPushButton(QStringLiteral("参照(&B)"), this);
    browseButton->setObjectName(QStringLiteral("Command1"));
    browseButton->setGeometry(Twips::toPixels(4740, 1500, 855, 315, this));
    browseButton->setAutoDefault(false);
    connect(browseButton, &QPushButton::clicked, this, &MonthPictureDialog::browse);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command2(0)"));
    ok->setGeometry(Twips::toPixels(4560, 2040, 975, 315, this));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        store();
        accept();
    });

    auto *cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("Command2(1)"));
    cancel->setGeometry(Twips::toPixels(5700, 2040, 975, 315, this));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(m_memo, m_path);
    setTabOrder(m_path, browseButton);
    setTabOrder(browseButton, ok);
    setTabOrder(ok, cancel);

    setWindowTitle(caption(m_month));
    m_path->setText(m_record.pictureFile);
    m_memo->setPlainText(m_record.monthMemo);
    showPicture();
    m_memo->setFocus();
}

PictureFileRequest MonthPictureDialog::fileRequest() const
{
    PictureFileRequest request;
    request.title = SettingText::fromMonth(m_month) + QStringLiteral("の画像");
    request.nameFilters
        = { QStringLiteral("ピクチャファイル (*.bmp *.jpg *.jpeg)"), QStringLiteral("すべてのファイル(*.*) (*)") };
    request.defaultSuffix = QStringLiteral("bmp");
    const QString path = m_path->text();
    request.initialFolder
        = path.isEmpty() ? QDir::currentPath() : QFileInfo(QDir::fromNativeSeparators(path)).absolutePath();
    return request;
}

void MonthPictureDialog::browse()
{
    if (!m_chooseFile)
        return;
    const QString chosen = m_chooseFile(fileRequest(), this);
    if (chosen.isEmpty())
        return;
    m_path->setText(chosen);
    showPicture();
}

void MonthPictureDialog::showPicture()
{
    const QString path = m_path->text();
    if (path.isEmpty())
        return;
    // The preview never needs more pixels than the box it starts in.
    const QSize previewPixels = Twips::toPixels(initialPreviewTwips().toSize(), this) * devicePixelRatioF();
    const LoadedPicture picture = loadPicture(QDir::fromNativeSeparators(path), previewPixels);
    if (picture.isNull() || picture.originalSize.isEmpty()) {
        m_messenger.showInformation(path + QStringLiteral("を表示できません。"));
        return;
    }
    QPixmap pixmap = QPixmap::fromImage(picture.image);
    m_holder->setPixmap(pixmap);
    m_holder->resize(picture.originalSize);
    m_previewTwips = fittedPreview(m_previewTwips, picture.originalSize);
    const QRect place
        = Twips::toPixels(120, 120, qRound(m_previewTwips.width()), qRound(m_previewTwips.height()), this);
    m_preview->setGeometry(place);
    m_preview->setPixmap(pixmap);
}

void MonthPictureDialog::store()
{
    m_record.pictureFile = m_path->text();
    m_record.monthMemo = m_memo->toPlainText();
}
