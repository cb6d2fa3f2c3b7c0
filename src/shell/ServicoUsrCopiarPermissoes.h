#pragma once

#include <QString>

// Copies the screen rights (priv) of one login to another. Only screen rights: action rights
// and companies are not copied.
//   TServicoUsrCopiarPermissoes servico(origem, destino);
//   servico.Executar(true);  // add: the destination keeps its rows, gains the missing keys
//   servico.Executar(false); // replace: the destination ends with exactly the source's rows
// Both run in one transaction (or in the caller's), so a failure leaves the destination's rights
// as they were.
class TServicoUsrCopiarPermissoes
{
public:
    TServicoUsrCopiarPermissoes(const QString &loginOrigem, const QString &loginDestino);

    // Raises Exception "Informe o usuário de Origem" / "Informe o usuário de Destino" for an
    // empty login.
    void Executar(bool adicionar);

private:
    QString origem_;
    QString destino_;
};
