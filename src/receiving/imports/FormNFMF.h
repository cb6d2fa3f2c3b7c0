#pragma once

#include "platform/ui/Form.h"

#include <QPointer>
#include <QString>

class TDBEdit;
class TDBGrid;
class TDataSource;
class TEdit;
class TGroupBox;
class TLabel;
class TQuery;
class TRadioGroup;
class TSpeedButton;
class TToolBar;
class TToolButton;
class TDMVen;

// "Manutenção de Notas Fiscais Manifesto" (form key "formnfmf", classic item "confmf"; a window
// with its own taskbar button): manifest invoices typed by hand on the sales data module's
// manifest datasets (QueryNFMF/DSNFMF, QueryNFIMF/DSNFIMF). The party is 1 (sale within the
// state, CFOP "5104") or 2 (to another state, "6104"); the lines are product, sub-segment,
// quantity and value. The module writes the invoice when its header is posted; a stored
// manifest invoice is shown and deleted here, never altered.
class TFormNFMF : public TForm
{
    Q_OBJECT
public:
    explicit TFormNFMF(QWidget *parent = nullptr);
    ~TFormNFMF() override;

    TDMVen *DM = nullptr;
    TQuery *QueryNFMF = nullptr, *QueryNFIMF = nullptr;
    TDataSource *DSNFMF = nullptr, *DSNFIMF = nullptr;

    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbNovo = nullptr, *tbAlterar = nullptr, *tbGravar = nullptr, *tbExcluir = nullptr,
                *tbBuscar = nullptr, *tbAjuda = nullptr, *tbSair = nullptr;
    TDBEdit *DBEditNum = nullptr, *DBEditSerie = nullptr, *DBEditDtEmi = nullptr,
            *DBEditDtSai = nullptr, *DBEditDtLan = nullptr, *DBEditHrLan = nullptr,
            *DBEditCliCod = nullptr;
    TEdit *EditCliDes = nullptr, *EditCFOP = nullptr;
    TRadioGroup *RadioGroupTipoVenda = nullptr;
    TGroupBox *GroupBoxImposto = nullptr;
    // The line panel: product, its description, the hidden sub-segment, quantity and value.
    TLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    TEdit *Edit1 = nullptr, *EditProDes = nullptr, *EditSubSeg = nullptr, *Edit2 = nullptr,
          *Edit3 = nullptr;
    TSpeedButton *bbPro = nullptr;
    TDBGrid *DBGrid1 = nullptr;

    void FormShow(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormKeyPress(QObject *sender, QChar &key);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormPaint(QObject *sender);

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);

    // Index 0: CFOP "5104" and party 1; index 1: "6104" and party 2; the party's name shown.
    void AtualizaTipoVenda();
    void RadioGroupTipoVendaClick(QObject *sender);
    void DBEditDtEmiExit(QObject *sender);
    void DBEditDtSaiExit(QObject *sender);
    void Edit1Exit(QObject *sender);
    void bbProClick(QObject *sender);

    // The product lookups of Edit1: 1 by code (description and sub-segment), 2 the listing.
    static QString RetornaSQLProduto(int tipo);
    void LocalizaItemManifesto();
    void CarregaItemManifesto();
    bool ValidaItemManifesto();
    void GravaItemManifesto();
    void IncluiItemManifesto();
    // Deletes the shown invoice (lines, print state and header) in one transaction; true when
    // it was deleted.
    bool ExcluiNotaManifesto();

    // Shows the stored manifest invoice of that key (as the search does).
    void AbreNota(int numero, const QString &serie, int parceiro);

private:
    void MontaTela();
    void LimpaPainelItem();
    bool LocalizaLinha() const;
    bool podeIncluir_ = false, podeAlterar_ = false, podeExcluir_ = false;
    // The kind of sale in force: the radio goes back to it when a change is refused.
    int tipoVendaLembrado_ = 0;
    bool voltandoTipoVenda_ = false;
    // The texts the product and the emission date held when they were entered.
    QString produtoEntrada_, emissaoEntrada_;
    // The packaging of the line being typed.
    QString unidade_;
    double multiplicador_ = 0;
};

extern QPointer<TFormNFMF> FormNFMF;
