#pragma once

#include "core/forms/FormBaseCadastro.h"

#include <QPointer>
#include <QSet>

class ModeloBoleto;
class TDBComboBox;
class TDBEdit;
class TDBGrid;
class TDBMemo;
class TEdit;
class TGroupBox;
class TSpeedButton;
class TTabSheet;

// "Configurações de Boletos": the bank-slip settings records (boleto) on the simple
// registration screen with ModeloBoleto, in six pages (register, drawer and guarantor,
// instruction lines, remittance and web service, return, e-mail), and the return occurrences
// of the record's bank (boleto_ocorrencia), typed in a group of plain edits above a read-only
// grid and kept in the cache until the record is saved; record and occurrences are written in
// one transaction. The occurrences belong to the bank code, so every record of one bank shows
// the same ones. The web-service secret and the e-mail password echo as bullets (a button
// shows them while held); secrets, addresses, paths and the e-mail's texts are kept as typed,
// the other texts in upper case as on every screen. Opened by the form key "frmboleto"; one
// instance (FormBoleto).
class TFormBoleto : public TFormBaseCadastro
{
    Q_OBJECT
public:
    explicit TFormBoleto(QWidget *parent = nullptr);
    ~TFormBoleto() override;

    TTabSheet *TabSacado, *TabObs, *TabRemessa, *TabRetorno, *TabEmail;
    TDBEdit *DBEditBolCod, *DBEditBolDes, *DBEditCodBan, *DBEditDesBan;
    TDBEdit *DBEditCedMunCod, *DBEditSacMunCod, *DBEditLogo;
    TEdit *EditCedMunDes, *EditSacMunDes;
    TSpeedButton *bbCedMun, *bbSacMun, *bbLogo;
    TDBEdit *DBEditClientSecret, *DBEditEmailSenha;
    TSpeedButton *SbMostraSecret, *SbMostraSenha;
    TDBMemo *DBMemoEmailTexto;

    TGroupBox *GBBolOcorr;
    TEdit *EditOcorr, *EditCart, *EditOcorrDes, *EditCartCod, *EditCartDes, *EditBaixa, *EditSta,
        *EditLanCx;
    TSpeedButton *bbCartCod;
    TDBGrid *DBGridBolCorr;
    TQuery *QueryBolOcor;
    TUpdateSQL *UsBolOcor;
    TDataSource *DsBolOcor;

    // The data-aware controls of the record by column (every column the screen edits).
    QWidget *ControleColuna(const QString &coluna) const;
    QList<QWidget *> ControlesEmail() const { return email_; }

    void FormCreate(QObject *sender) override;
    void DsCadastroStateChange(QObject *sender) override;
    void QueryCadastroAfterScroll(TDataSet &dataSet) override;
    void QueryCadastroAfterPost(TDataSet &dataSet) override;
    void QueryCadastroAfterCancel(TDataSet &dataSet) override;
    void FormKeyPress(QObject *sender, QChar &key) override;

    void bbLogoClick(QObject *sender);
    void GBBolOcorrExit(QObject *sender);
    void EditLanCxKeyPress(QObject *sender, QChar &key);
    void EditCartExit(QObject *sender);
    void DBGridBolCorrDblClick(QObject *sender);
    void QueryBolOcorCalcFields(TDataSet &dataSet);

    // Leaving the portfolio edit on a pair the bank already has: alter, delete or cancel.
    void CarregaOcorrencia();
    // Enter in the posts-to-cash edit: checks the row, then writes it to the cache.
    void ConfirmaOcorrencia();
    bool ValidaOcorrencia();
    void GravaOcorrencia();
    // The record's bank code in every cached occurrence (a new record's bank typed after them).
    void AtualizaBancoOcorrencias(bool todas);

    static void RetornaSQLMunicipio(QObject *sender, int tipo, QString &sql);

private:
    void AbreOcorrencias();
    void LimpaOcorrencia();
    TDBEdit *Coluna(QWidget *pai, const char *nome, const char *campo, bool destaque = true);

    QList<QWidget *> email_;
    QSet<QWidget *> comoDigitado_;
    QHash<QString, QWidget *> colunas_;
};

extern QPointer<TFormBoleto> FormBoleto;
