#pragma once

#include "finance/receivables/FormTitulo.h"

#include <QPointer>
#include <QString>

class TDBEdit;
class TEdit;
class TPanel;
class TRateioTitulo;
class TSpeedButton;

// "Contas a Receber" (form key "formcprrec"): receivable titles typed by hand, on the title
// screens' base (FormTitulo.h). What is its own: the header codes are data-aware lookups, the
// representative (PanelRCA) is typed only on a new title, the split is edited in its grid by
// percentage (TRateioTitulo), the save asks first and writes, for a new title, one "LA" document
// per instalment (doc, docs, cde). A title with live documents is handed over to renegotiation
// or settlement; deleting it deletes its documents (their money reversed) and cancels its
// instalments in one transaction. One instance (FormCPRRec).
class TFormCPRRec : public TFormTitulo
{
    Q_OBJECT
public:
    explicit TFormCPRRec(QWidget *parent = nullptr);
    ~TFormCPRRec() override;

    TDBEdit *DBEditParCod;
    TDBEdit *DBEditContaCod;
    TDBEdit *DBEditCCCod;
    TPanel *PanelRCA;
    TDBEdit *DBEditCPRRcaCod;
    TEdit *EditCPRRCADes;
    TSpeedButton *bbCPRRCA;
    TDBEdit *DBEdit11; // observation

    TRateioTitulo *Rateio = nullptr;

    void AtualizaTotaisRateio() override;
    // The document of the current instalment row ("LA", its history row and its link).
    void GeraDocumentoParcela();

    static void SQLParceiro(QObject *, int tipo, QString &sql);
    static void SQLConta(QObject *, int tipo, QString &sql);
    static void SQLCentroCusto(QObject *, int tipo, QString &sql);
    static void SQLRepresentante(QObject *, int tipo, QString &sql);

protected:
    // A screen on this one's header, lookups and split with its own settings (the account
    // entry of the receivables browser).
    TFormCPRRec(const TConfiguracaoTitulo &configuracao, QWidget *parent);
    // This screen's settings, the base of such a screen's.
    static TConfiguracaoTitulo ConfiguracaoContasReceber();

    void MontaCodigos(QWidget *pagina, QGridLayout *grade, int &linha) override;
    void MontaComplementos(QWidget *pagina, QGridLayout *grade, int &linha) override;
    void MontaRateio(QWidget *aba, QVBoxLayout *layout) override;
    void CamposRateio() override;
    void LigaControles() override;
    void SQLLookup(QObject *sender, int tipo, QString &sql) override;
    TFormBuscaTitulo *CriaBusca() override;
    void AtualizaControles(bool editando, bool inserindo, bool definicao) override;
    void ExcluiTitulo(int conta, int empresa) override;
    void VerificaCamposTitulo(TDataSet &titulo) override;
    void GeraDocumentos(bool inserindo, bool parcelasGravadas) override;
};

extern QPointer<TFormCPRRec> FormCPRRec;

// The renegotiation of receivables preset to a title (see TAbreRenegociacao); while it is empty
// "Alterar" opens the form key "formrendocrec" through the menu dispatcher.
extern TAbreRenegociacao AbreRenegociacaoReceberPreajustada;

// Registers "ContaReceber.RAV", the title's printout.
void RegistrarProjetoContaReceber();
