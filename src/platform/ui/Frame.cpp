/*
 * Looks up a frame's components by name or lists them, passing the frame itself as the owner to
 * the owned-component helpers.
 */
#include "platform/ui/Frame.h"

TFrame::TFrame(QWidget *parent) : TQtControl<QFrame>(parent) {}

QObject *TFrame::FindComponent(const QString &name) const
{
    return FindOwnedComponent(this, name);
}

QObject *TFrame::ComponentByName(const QString &name) const
{
    return OwnedComponentByName(this, name);
}

QList<QObject *> TFrame::Components() const
{
    return OwnedComponents(this);
}
