#pragma once

#include <QString>

// The special privileges of the settlement, renegotiation and cash-movement screens of finance.
inline const QString PrivSelecionarCaixaBaixaReceber =
    QStringLiteral("PERMITIR_SELECIONAR_CAIXA_BAIXA_CONTA_RECEBER");
inline const QString PrivSelecionarCaixaBaixaPagar =
    QStringLiteral("PERMITIR_SELECIONAR_CAIXA_BAIXA_CONTA_PAGAR");

// The register box of the renegotiation screens (no login is exempt).
inline const QString PrivSelecionarCaixaRenegociacao =
    QStringLiteral("PERMITIR_SELECIONAR_CAIXA_RENEGOCIACAO");

// Whether the logged user holds the special privilege `acao` in privesp (the statement of
// ModeloPrivAcaoUsuario::PossuiAcaoRegistrada). The support login is not exempted here: the
// callers exempt it themselves (UsuarioSuporte()).
bool PossuiPrivilegioEspecial(const QString &acao);
