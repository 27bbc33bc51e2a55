// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

#include <functional>

// A label whose background shows a stored colour value. A system colour keeps
// its value (and so its stored text) until another colour is set.
class ColourSwatch : public QLabel
{
public:
    explicit ColourSwatch(QWidget *parent = nullptr);

    qint32 value() const { return m_value; }
    void setValue(qint32 value);
    QColor colour() const;
    void setClickHandler(std::function<void()> handler) { m_clicked = std::move(handler); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showValue();

    qint32 m_value = 0;
    std::function<void()> m_clicked;
};
