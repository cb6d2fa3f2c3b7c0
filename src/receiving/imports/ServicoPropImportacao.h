#pragma once

#include <QString>

class TDMPropImportacao;

// Inserts, alters, saves and deletes an import proposal through its data module (neither the
// title nor the data module is owned). The save stores header, items and expenses and computes
// the items' costs ("f_calcular_custo_pii") in one transaction; the deletion is logical ("EX").
class TServicoPropImportacao
{
public:
    TServicoPropImportacao(const QString &titulo, TDMPropImportacao *dm);

    void Inserir();
    void Alterar();
    // Required fields, the header's post (its rules), the keys on items and expenses, then one
    // transaction: the three caches applied and the costs computed. A failure leaves nothing
    // saved and the caches pending; the items and expenses are read again after the commit.
    void Gravar();
    // Status "EX" and the blocked stock of the proposal's products recomputed, in one
    // transaction; a failure is shown as a warning, never raised.
    void Excluir();
    // The header's key, company and supplier on every item.
    void CompletaItens();
    // The header's keys on every expense row; a new row (code 0 or less) is numbered after the
    // greatest line stored or cached, at least its position in the list.
    void CompletaDespesas();

    const QString &Titulo() const { return titulo_; }

private:
    QString titulo_;
    TDMPropImportacao *dm_;
};
