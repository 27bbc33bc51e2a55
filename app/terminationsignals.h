// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the event loop, so the
// program can close its main window (and save) instead of dying.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signalNumber);

private:
    void readSignal();
};
