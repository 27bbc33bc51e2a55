// SPDX-License-Identifier: MIT
#pragma once

#include "print/printjob.h"
#include "print/printrange.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class CalendarModel;
class DrawingSurface;
class HolidayClass;
class Messenger;
class PrinterSetup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class SettingsStore;

// PIKOPrtDLG: prints the whole calendar or a range of its pages on the kept
// printer (or into a PDF file when there is none), with the page set-up
// saved in section Print.
class PrintDialog : public QDialog
{
public:
    struct Hooks
    {
        // The main window's first status panel.
        std::function<void(const QString &text)> showStatus;
        // refreshMonthView(1) of the month view, once printing has ended.
        std::function<void()> showFirstMonth;
        // The PDF file to print into when there is no printer; empty to
        // print nothing. Given the file named last time.
        std::function<QString(QWidget *parent, const QString &suggested)> choosePdfFile;
    };

    PrintDialog(const CalendarModel &model, const SettingsStore &settings, HolidayClass &holidays, Messenger &messenger,
        PrinterSetup &printerSetup, Hooks hooks, QWidget *parent = nullptr);
    ~PrintDialog() override;

    // The controls' current choice.
    PrintChoice choice() const;
    // Shows in Label2 the months that OK would print.
    void SetPrtDLGStatus();
    // How the last OK ended; pagesDrawn is 0 until then.
    PrintJobResult lastJob() const { return m_lastJob; }

    // Client area in twips.
    static QSize sizeTwips() { return QSize(4785, 1830); }
    static QString askForPdfFile(QWidget *parent, const QString &suggested);

private:
    void createControls();
    void optionClicked();
    void pageTextLeft(int index);
    void commandClicked(int index);
    void printCalendar();
    void printOn(DrawingSurface &printer);
    std::unique_ptr<DrawingSurface> openPrinter(const QString &pdfFile);

    const CalendarModel &m_model;
    const SettingsStore &m_settings;
    HolidayClass &m_holidays;
    Messenger &m_messenger;
    PrinterSetup &m_printerSetup;
    Hooks m_hooks;

    // Read once at load: the layout of every page printed from here.
    int m_layout = 0;
    MonthRange m_months;
    PrintJobResult m_lastJob;

    std::array<QPushButton *, 3> m_commands {};
    std::array<QRadioButton *, 2> m_options {};
    std::array<QLineEdit *, 2> m_pageTexts {};
    std::array<QLabel *, 2> m_pageLabels {};
    QLabel *m_monthsLabel = nullptr;
};
