#pragma once

#include <QMainWindow>

// The program's window until the main form of the shell takes its place.
class MainWindowPlaceholder : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindowPlaceholder(const QString &connectionDescription, QWidget *parent = nullptr);
};
