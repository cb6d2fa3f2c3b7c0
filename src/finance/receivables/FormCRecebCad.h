#pragma once

#include "finance/receivables/FormCPRRec.h"

#include <QPointer>
#include <QString>

// "Manutenção de Contas A Receber" (TFormCRecebCad), the account entry that "Novo (F1)" of the
// receivables browser opens: the receivable title screen's header, lookups, instalment panel and
// split (TFormCPRRec on the title base) with this screen's own rules:
// - "Alterar" edits the account unless a document of its instalments was effectivated or had
//   its money posted (VerificaContaAlteravel); there is no hand-over to renegotiation or
//   settlement, and no summary page;
// - "Gravar" shows the wait window and, in the save's one transaction, locks the account's
//   documents and reads them again (one effectivated, settled, anticipated or in custody
//   meanwhile refuses the save), brings the live documents' debtor and observation to the
//   account's, deletes the documents of the instalments removed (their live movements reversed
//   through EstornarMovimento), and gives a changed instalment a new document in place of its
//   open one ("RN"); a new account gets one "LA" document per instalment;
// - "Buscar" is the record search (PesquisaRegistro) over the company's receivable accounts;
// - "Imprimir" prints "Conta.RAV".
class TFormCRecebCad : public TFormCPRRec
{
    Q_OBJECT
public:
    explicit TFormCRecebCad(QWidget *parent = nullptr);
    ~TFormCRecebCad() override;

    // The save's steps, inside its transaction.
    // The live documents of the account take its partner as debtor and its observation.
    void AtualizaDocumentosConta();
    // The documents of the instalments the list no longer has: their live movements reversed,
    // "EX" with a note and a history row, their links to the account removed.
    void ExcluiDocumentosParcelasRemovidas();
    // The current instalment's open document kept when it still says what the instalment says;
    // otherwise closed "RN" and replaced by a new one. An instalment without an open document
    // gets one only on a new account.
    void AtualizaDocumentoParcela(bool contaNova);

    // The statement of "Buscar": the company's receivable accounts by code (":0"), newest first.
    static QString SQLBusca(int empresa);

protected:
    void AlteraTitulo() override;
    void BuscaTitulo() override;
    void AntesDeGravar(bool inserindo) override;
    void GeraDocumentos(bool inserindo, bool parcelasGravadas) override;
};

extern QPointer<TFormCRecebCad> FormCRecebCad;

// Registers "Conta.RAV", the account's printout.
void RegistrarProjetoConta();
