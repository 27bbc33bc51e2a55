// SPDX-License-Identifier: MIT
// The yardstick for the PDF job: the least a Qt program does to write twelve
// A4 month pages like the calendar's, with the faces the calendar embeds
// (the title and weekday line in Liberation Serif bold with their kanji from
// IPAPGothic, the day numbers in IPAGothic, the memo lines in IPAPMincho),
// to the file named on its command line.
#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    QPdfWriter writer(&file);
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    const auto font = [](const QStringList &families, double points, bool bold) {
        QFont f;
        f.setFamilies(families);
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    };
    const QStringList serif { QStringLiteral("Liberation Serif"), QStringLiteral("IPAPGothic") };
    const QFont title = font(serif, 18, true);
    const QFont header = font(serif, 10, true);
    const QFont number = font({ QStringLiteral("IPAGothic") }, 18, false);
    const QFont memo = font({ QStringLiteral("IPAPMincho") }, 7, true);
    const QStringList weekdays { "日", "月", "火", "水", "木", "金", "土" };
    const double dots = 600 / 25.4;
    const QRectF grid(20 * dots, 148.5 * dots, 170 * dots, 128 * dots);
    const double colW = grid.width() / 7;
    const double rowH = grid.height() / 7;
    for (int m = 1; m <= 12; ++m) {
        if (m > 1)
            writer.newPage();
        const QDate first(2027, m, 1);
        painter.setPen(Qt::black);
        painter.setFont(title);
        painter.drawText(QRectF(grid.left(), grid.top() - rowH, grid.width(), rowH), Qt::AlignCenter,
            QStringLiteral("2027 %1月").arg(m));
        painter.setFont(header);
        for (int d = 0; d < 7; ++d)
            painter.drawText(QRectF(grid.left() + d * colW, grid.top(), colW, rowH), Qt::AlignCenter, weekdays[d]);
        const QDate start = first.addDays(-(first.dayOfWeek() % 7));
        for (int i = 0; i < 42; ++i) {
            const QDate day = start.addDays(i);
            const QRectF cell(grid.left() + (i % 7) * colW, grid.top() + (1 + i / 7) * rowH, colW, rowH);
            painter.setPen(day.dayOfWeek() == 7 ? Qt::red : day.dayOfWeek() == 6 ? Qt::blue : Qt::black);
            painter.setFont(number);
            painter.drawText(cell, Qt::AlignHCenter | Qt::AlignTop, QString::number(day.day()));
            painter.setPen(Qt::black);
            painter.setFont(memo);
            if (day.day() == 15)
                painter.drawText(cell, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("会議"));
            if (day.month() == 1 && day.day() == 11)
                painter.drawText(cell, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("成人の日"));
            painter.drawRect(cell);
        }
    }
    return painter.end() && file.flush() ? 0 : 1;
}
