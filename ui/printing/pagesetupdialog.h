// SPDX-License-Identifier: MIT
#pragma once

#include "print/pagerenderer.h"
#include "print/picturecache.h"

#include <QDate>
#include <QDialog>
#include <QImage>
#include <QMargins>

#include <array>
#include <functional>

class CalendarModel;
class HolidayClass;
class Messenger;
class PrinterSetup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class SettingsStore;

// PIKOPRE: margins, picture area and layout of the printed page, with a
// preview of the selected month's page drawn from what the boxes hold.
// Only OK stores anything.
class PageSetupDialog : public QDialog
{
public:
    PageSetupDialog(SettingsStore &settings, const CalendarModel &model, HolidayClass &holidays, Messenger &messenger,
        PrinterSetup &printer, const QDate &month, std::function<void(int contextNumber)> openHelp,
        QWidget *parent = nullptr);

    // Outer sizes in twips.
    static QSize designSizeTwips() { return QSize(5835, 5610); }
    static QSize minimumSizeTwips() { return QSize(3435, 5610); }
    static constexpr int previewDelayMs = 500;
    static constexpr int helpContext = 3;

    // What the last re-layout prepared for the preview.
    const PageParameters &pageParameters() const { return m_params; }
    // The preview page on the window, in twips from the client area's corner.
    QRectF previewPageTwips() const { return m_pageTwips; }
    // The same in the window's pixels.
    QRect previewPagePixels() const;
    // What the window shows: the blank page after a re-layout, the content
    // once the timer has drawn it.
    const QImage &keptImage() const { return m_kept; }
    bool isDrawing() const { return m_drawing; }
    int drawingCount() const { return m_drawings; }

    // The re-layout of a resize; the controls' handlers call it too.
    void relayout();
    // What the timer does: draws the page content into the kept image.
    void drawPreviewContent();

    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void createControls();
    void frameMaybeChanged();
    void loadValues();
    QSizeF outerSizeTwips() const;
    void setOuterSizeTwips(const QSizeF &twips);
    void moveControlColumn(int left);
    // Where the preview may draw: the client area left of the control column.
    QRect previewAreaPixels() const;
    void clearAndDrawBlankPage();
    void fillPageParameters();

    void marginGotFocus(int index);
    bool marginLostFocus(int index);
    void boxEntered(QObject *box);
    // False when the picture area refused its value and took the focus back.
    bool boxLeft(QObject *box);
    void pictureAreaGotFocus();
    // False when the number was refused and the box keeps the focus.
    bool pictureAreaLostFocus();
    // Shows the message, puts back the number the box had at focus and gives it the focus again.
    void refuseBox(QLineEdit *box, const QString &message, int atFocus);
    void printerSetupClicked();
    void okClicked();
    // Closes unless a preview is being drawn.
    void closeWindow(int result);
    int chosenLayout() const;

    SettingsStore &m_settings;
    const CalendarModel &m_model;
    HolidayClass &m_holidays;
    Messenger &m_messenger;
    PrinterSetup &m_printer;
    const QDate m_month;
    std::function<void(int)> m_openHelp;

    QPushButton *m_printerButton = nullptr;
    QGroupBox *m_marginFrame = nullptr;
    std::array<QLineEdit *, 4> m_margins {};
    QLabel *m_pictureLabel = nullptr;
    QLineEdit *m_pictureArea = nullptr;
    QGroupBox *m_layoutFrame = nullptr;
    std::array<QRadioButton *, 3> m_layouts {};
    QPushButton *m_helpButton = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QTimer *m_timer = nullptr;

    std::array<qint16, 4> m_marginAtFocus {};
    qint16 m_pictureAreaAtFocus = 0;
    // The box whose focus-in was handled last, until its focus-out.
    QObject *m_focusedBox = nullptr;
    bool m_closing = false;
    bool m_drawing = false;
    bool m_relayoutPending = false;
    int m_drawings = 0;

    QMargins m_frameMargins;
    bool m_framed = false;

    // The page settings whose preview has shown its stop box already.
    QString m_errorShownFor;
    PageParameters m_params;
    QRectF m_pageTwips;
    QImage m_kept;
    // The month's picture, decoded once while the window is open.
    PictureCache m_pictures;
};
