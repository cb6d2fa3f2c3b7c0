#pragma once

#include <QString>

// What the NF-e issuing data module reports to the screen that drives it. The module never
// shows anything itself: every message, question, progress line and result goes through here,
// so the screen decides what the user sees.
class IObserverNFE
{
public:
    virtual ~IObserverNFE() = default;

    // A message or question. `botoes` are the flags of MostraMensagem (4 warning,
    // 8 information, 16 yes/no); the result is the button pressed, 6 meaning yes. `situacao`
    // tells which situation asks: 1 invalid state registration, 2 emission type,
    // 3 justification, 4 SQL text shown on request, 6 confirmation to generate, 7 count of
    // generated notes, 8 XML folder missing, 9 nothing checked.
    virtual int Mensagem(const QString &texto, int botoes, int situacao) = 0;
    // An information line (a service's reply text, the reason of a reply).
    virtual void Informar(const QString &texto) = 0;
    // The number of the note now being handled; empty when a send ends.
    virtual void SelecionarNota(const QString &numero) = 0;
    virtual void Progresso(const QString &texto) = 0;
    virtual void ResultadoDPEC(const QString &numero, const QString &chave, const QString &status,
                               const QString &motivo) = 0;
    virtual void ResultadoEnvio(const QString &numero, const QString &chave, const QString &status,
                                const QString &motivo, int cStat) = 0;
    // A log line of the NF-e component.
    virtual void RegistrarLog(const QString &texto) = 0;
    virtual void ResultadoConsulta(const QString &numero, const QString &chave,
                                   const QString &status, const QString &motivo,
                                   const QString &protocolo, const QString &data,
                                   const QString &retorno) = 0;
};
