// SPDX-License-Identifier: MIT
#include "ui/options/fontchooser.h"

#include "core/fontmapping.h"
#include "core/settingsstore.h"
#include "ui/common/twips.h"

#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {
constexpr Qt::WindowFlags fixedDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
    | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
} // namespace

namespace {
// Styles by bold and italic, the index being bold * 2 + italic.
const QString styleNames[]
    = { QStringLiteral("標準"), QStringLiteral("斜体"), QStringLiteral("太字"), QStringLiteral("太字 斜体") };
constexpr double standardSizes[] = { 6, 7, 8, 9, 10, 10.5, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 };

void selectText(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    if (!found.isEmpty()) {
        list->setCurrentItem(found.first());
        list->scrollToItem(found.first());
    }
}
} // namespace

QStringList FontChooser::offeredFamilies()
{
    // Qt tells a family that several foundries make by its foundry: "Nimbus Sans [urw]".
    static const QRegularExpression foundryTag(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    QStringList families;
    QSet<QString> seen;
    for (const QString &family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family) || !QFontDatabase::isScalable(family))
            continue;
        // A symbol font is said to cover Latin as well, having no language of its own.
        const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
        const bool symbolsOnly = systems.contains(QFontDatabase::Symbol)
            && std::all_of(systems.cbegin(), systems.cend(), [](QFontDatabase::WritingSystem system) {
                   return system == QFontDatabase::Symbol || system == QFontDatabase::Latin;
               });
        if (symbolsOnly)
            continue;
        const QString name = QString(family).remove(foundryTag);
        if (seen.contains(name.toCaseFolded()))
            continue;
        seen.insert(name.toCaseFolded());
        families << name;
    }
    return families;
}

QString FontChooser::shownFamily(const QString &faceName, const QStringList &offered)
{
    // Qt keeps the substitutes in lower case.
    const auto offeredAs = [&offered](const QString &family) {
        for (const QString &name : offered)
            if (name.compare(family, Qt::CaseInsensitive) == 0)
                return name;
        return QString();
    };
    for (const QString &family : familiesFor(faceName))
        if (const QString name = offeredAs(family); !name.isEmpty())
            return name;
    return offeredAs(QFontInfo(fontFor(faceName, 10)).family());
}

FontChooser::FontChooser(const FontSpec &initial, std::function<void()> openHelp, QWidget *parent)
    : QDialog(parent, fixedDialogFlags)
{
    setObjectName(QStringLiteral("FontChooser"));
    setWindowTitle(QStringLiteral("フォント"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("フォント名(&F):")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("スタイル(&Y):")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("サイズ(&S):")), 0, 2);

    m_families = new QListWidget(this);
    m_families->setObjectName(QStringLiteral("Families"));
    const QStringList offered = offeredFamilies();
    m_families->addItems(offered);
    m_styles = new QListWidget(this);
    m_styles->setObjectName(QStringLiteral("Styles"));
    for (const QString &style : styleNames)
        m_styles->addItem(style);
    m_size = new QLineEdit(this);
    m_size->setObjectName(QStringLiteral("Size"));
    auto *validator = new QDoubleValidator(1, MaxFontSize, 1, m_size);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    m_size->setValidator(validator);
    m_sizes = new QListWidget(this);
    m_sizes->setObjectName(QStringLiteral("Sizes"));
    for (double size : standardSizes)
        m_sizes->addItem(SettingText::fromDecimalNumber(size));

    static_cast<QLabel *>(grid->itemAtPosition(0, 0)->widget())->setBuddy(m_families);
    static_cast<QLabel *>(grid->itemAtPosition(0, 1)->widget())->setBuddy(m_styles);
    static_cast<QLabel *>(grid->itemAtPosition(0, 2)->widget())->setBuddy(m_size);
    grid->addWidget(m_families, 1, 0, 2, 1);
    grid->addWidget(m_styles, 1, 1, 2, 1);
    grid->addWidget(m_size, 1, 2);
    grid->addWidget(m_sizes, 2, 2);
    grid->setColumnMinimumWidth(0, 200);
    grid->setColumnMinimumWidth(1, 90);
    grid->setColumnMinimumWidth(2, 60);

    m_sample = new QLabel(QStringLiteral("AaBbYyZz あぁアァ亜宇"), this);
    m_sample->setObjectName(QStringLiteral("Sample"));
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setFrameShape(QFrame::StyledPanel);
    m_sample->setFixedHeight(80);
    grid->addWidget(m_sample, 3, 0, 1, 3);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("ｷｬﾝｾﾙ"));
    m_buttons->button(QDialogButtonBox::Help)->setText(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    grid->addWidget(m_buttons, 4, 0, 1, 3);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_buttons, &QDialogButtonBox::helpRequested, this, [openHelp] {
        if (openHelp)
            openHelp();
    });

    selectText(m_families, shownFamily(initial.name, offered));
    if (!m_families->currentItem() && m_families->count() > 0)
        m_families->setCurrentRow(0);
    m_styles->setCurrentRow((initial.bold ? 2 : 0) + (initial.italic ? 1 : 0));
    m_size->setText(SettingText::fromDecimalNumber(initial.size));
    selectText(m_sizes, m_size->text());

    connect(m_families, &QListWidget::currentRowChanged, this, &FontChooser::updateSample);
    connect(m_styles, &QListWidget::currentRowChanged, this, &FontChooser::updateSample);
    connect(m_sizes, &QListWidget::currentTextChanged, this, [this](const QString &text) {
        if (!text.isEmpty())
            m_size->setText(text);
    });
    connect(m_size, &QLineEdit::textChanged, this, &FontChooser::updateSample);
    updateSample();
    // As large as a font dialog needs, not as the lists would like: centred
    // over the options window it then stays on the screen with it.
    resize(Twips::toPixels(QSize(6300, 5400), this).expandedTo(minimumSizeHint()));
}

FontSpec FontChooser::chosen() const
{
    FontSpec font;
    font.name = m_families->currentItem() ? m_families->currentItem()->text() : QString();
    const int style = std::max(0, m_styles->currentRow());
    font.bold = style >= 2;
    font.italic = style % 2 == 1;
    font.size = m_size->text().toDouble();
    return font;
}

void FontChooser::updateSample()
{
    const bool valid = m_families->currentItem() && m_size->hasAcceptableInput() && m_size->text().toDouble() > 0;
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(valid);
    if (!valid)
        return;
    const FontSpec font = chosen();
    m_sample->setFont(fontFor(font.name, std::min(font.size, 48.0), font.bold, font.italic));
}

std::optional<FontSpec> FontChooser::choose(const FontSpec &initial, std::function<void()> openHelp, QWidget *parent)
{
    FontChooser chooser(initial, std::move(openHelp), parent);
    if (chooser.exec() != QDialog::Accepted)
        return std::nullopt;
    return chooser.chosen();
}
