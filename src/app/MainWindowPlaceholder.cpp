/*
 * Builds a bare main window: a centred label fills the central area, and the status bar keeps
 * showing the connection text the constructor was given.
 */
#include "app/MainWindowPlaceholder.h"

#include <QLabel>
#include <QStatusBar>

MainWindowPlaceholder::MainWindowPlaceholder(const QString &connectionDescription, QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormPrincipal"));
    setWindowTitle(QStringLiteral("Orvalek - Sistema Integrado de Gestão"));
    auto *label = new QLabel(QStringLiteral("Orvalek"), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    statusBar()->showMessage(connectionDescription);
    resize(1024, 700);
}
