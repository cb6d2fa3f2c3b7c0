#pragma once

#include <QString>

class QObject;

// A hint split into the balloon's title and body: the text before the first "|" is the title
// and the rest, with every further "|" made a line break, the body; a hint without "|" has the
// title "Informação" and the whole hint as body.
struct TBalaoHint
{
    QString Titulo;
    QString Corpo;
};
TBalaoHint SeparaBalaoHint(const QString &hint);

// Replaces the plain hints of the form's (or frame's) controls with balloon tooltips: an
// information icon, the title in bold and the body below. The balloon's title and body stay
// readable on each control as the properties "balaoTitulo" and "balaoCorpo".
void CriaBaloesHint(QObject *form);
