#pragma once

// Stand-ins of the component pack's base component and of the fiscal integrator the document
// components can be linked to. No integrator exists in this system: the interface holds only
// what the web-service base uses (parameters, one call, the answer list).

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class TFisComponent : public QObject
{
public:
    explicit TFisComponent(QObject *owner = nullptr) : QObject(owner) {}
};

class TFisIntegrador : public TFisComponent
{
public:
    using TFisComponent::TFisComponent;

    void LimparParametros() { Parametros.clear(); }
    void DefinirParametro(const QString &nome, const QString &valor) { Parametros[nome] = valor; }
    // Sends the parameters and answers the integrator's answer list.
    virtual QStringList Enviar() = 0;

    QMap<QString, QString> Parametros;
};
