// SPDX-License-Identifier: MIT
#include "ui/printing/printersetupdialog.h"

#include "core/messenger.h"
#include "printer/askaside.h"
#include "printer/printersetup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

PrinterSetupDialog::PrinterSetupDialog(
    const QString &printerName, const QPageLayout &pageLayout, const QList<InstalledPrinter> &printers, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_installed(printers)
{
    setObjectName(QStringLiteral("CommonDialog1"));
    setWindowTitle(QStringLiteral("プリンタの設定"));

    m_printers = new QComboBox(this);
    m_printers->setObjectName(QStringLiteral("PrinterBox"));
    for (const InstalledPrinter &printer : printers) {
        QString caption = printer.description.isEmpty() || printer.description == printer.name
            ? printer.name
            : QStringLiteral("%1 (%2)").arg(printer.description, printer.name);
        if (printer.isDefault)
            caption += QStringLiteral(" - 既定のプリンタ");
        m_printers->addItem(caption, printer.name);
    }
    m_printers->addItem(QStringLiteral("PDF ファイル"), QString());
    const int chosen = m_printers->findData(printerName);
    m_printers->setCurrentIndex(chosen >= 0 ? chosen : m_printers->count() - 1);

    m_papers = new QComboBox(this);
    m_papers->setObjectName(QStringLiteral("PaperBox"));

    auto *orientation = new QGroupBox(QStringLiteral("印刷の向き"), this);
    orientation->setObjectName(QStringLiteral("OrientationFrame"));
    m_portrait = new QRadioButton(QStringLiteral("縦(&P)"), orientation);
    m_portrait->setObjectName(QStringLiteral("PortraitOption"));
    m_landscape = new QRadioButton(QStringLiteral("横(&L)"), orientation);
    m_landscape->setObjectName(QStringLiteral("LandscapeOption"));
    auto *orientationRow = new QHBoxLayout(orientation);
    orientationRow->addWidget(m_portrait);
    orientationRow->addWidget(m_landscape);
    orientationRow->addStretch();
    (pageLayout.orientation() == QPageLayout::Landscape ? m_landscape : m_portrait)->setChecked(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("ｷｬﾝｾﾙ"));
    // Plain buttons, as in the program's other windows.
    for (QAbstractButton *button : buttons->buttons())
        button->setIcon(QIcon());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("プリンタ(&N):"), m_printers);
    form->addRow(QStringLiteral("用紙サイズ(&Z):"), m_papers);
    auto *column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(orientation);
    column->addWidget(buttons);
    column->setSizeConstraint(QLayout::SetFixedSize);

    fillPapers(pageLayout.pageSize());
    // Another printer keeps the paper when it has it.
    connect(m_printers, &QComboBox::currentIndexChanged, this, [this] {
        const int index = m_papers->currentIndex();
        fillPapers(index >= 0 ? m_paperSizes.at(index) : QPageSize(QPageSize::A4));
    });
}

QList<QPageSize> PrinterSetupDialog::pdfPapers()
{
    QList<QPageSize> papers;
    for (const QPageSize::PageSizeId id :
        { QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::JisB4, QPageSize::JisB5, QPageSize::B4, QPageSize::B5,
            QPageSize::Postcard, QPageSize::Letter, QPageSize::Legal, QPageSize::Tabloid })
        papers << QPageSize(id);
    return papers;
}

QString PrinterSetupDialog::paperCaption(const QPageSize &paper)
{
    const QPageSize::PageSizeId id = paper.id();
    QString name = id == QPageSize::Custom ? paper.name() : QPageSize::name(id);
    if (id >= QPageSize::B0 && id <= QPageSize::B10)
        name.prepend(QStringLiteral("ISO "));
    const QSizeF millimetres = paper.size(QPageSize::Millimeter);
    return QStringLiteral("%1 (%2 × %3 mm)")
        .arg(name)
        .arg(qRound(millimetres.width()))
        .arg(qRound(millimetres.height()));
}

void PrinterSetupDialog::fillPapers(const QPageSize &wanted)
{
    const QString printer = printerName();
    QPageSize fallback(QPageSize::A4);
    m_paperSizes.clear();
    for (const InstalledPrinter &installed : std::as_const(m_installed)) {
        if (!printer.isEmpty() && installed.name == printer) {
            m_paperSizes = installed.papers;
            if (installed.defaultPaper.isValid())
                fallback = installed.defaultPaper;
        }
    }
    if (m_paperSizes.isEmpty())
        m_paperSizes = pdfPapers();

    qsizetype chosen = -1;
    for (qsizetype i = 0; i < m_paperSizes.size() && chosen < 0; ++i) {
        if (m_paperSizes.at(i).isEquivalentTo(wanted))
            chosen = i;
    }
    for (qsizetype i = 0; i < m_paperSizes.size() && chosen < 0; ++i) {
        if (m_paperSizes.at(i).isEquivalentTo(fallback))
            chosen = i;
    }

    const QSignalBlocker quiet(m_papers);
    m_papers->clear();
    for (const QPageSize &paper : std::as_const(m_paperSizes))
        m_papers->addItem(paperCaption(paper));
    m_papers->setCurrentIndex(chosen >= 0 ? static_cast<int>(chosen) : 0);
}

QString PrinterSetupDialog::printerName() const
{
    return m_printers->currentData().toString();
}

QPageLayout PrinterSetupDialog::pageLayout() const
{
    const int index = m_papers->currentIndex();
    const QPageSize paper = index >= 0 ? m_paperSizes.at(index) : QPageSize(QPageSize::A4);
    return QPageLayout(paper, m_landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
        QPageLayout::Point);
}

bool runPrinterSetupDialog(PrinterSetup &setup, Messenger &messenger, QWidget *parent)
{
    const auto [printers, problem] = askAside(messenger, [] {
        QString problem;
        QList<InstalledPrinter> printers = PrinterSetup::installedPrinters(&problem);
        return std::pair { printers, problem };
    });
    if (!problem.isEmpty())
        messenger.showError(problem);
    PrinterSetupDialog dialog(setup.printerName(), setup.pageLayout(), printers, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    setup.choose(dialog.printerName(), dialog.pageLayout());
    return true;
}
