#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>

class TDataSource;
class TDBGrid;
class TEdit;
class TPanel;
class TQuery;
class TRawPrinter;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Autorização de Recebimento de Mercadorias" (form key "formautrec"): an entry already recorded
// is selected by number, series and supplier, shown with its items, and printed on a text
// printer as the warehouse's receipt authorisation (each product with its packaging and a line
// for the quantity delivered). Nothing is written to the database.
class TFormAutRec : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAutRec(QWidget *parent = nullptr);
    ~TFormAutRec() override;

    TQuery *QueryNF = nullptr, *QueryNFI = nullptr;
    TDataSource *DSNF = nullptr, *DSNFI = nullptr;
    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbImprimir = nullptr, *tbSelecionar = nullptr, *tbAjuda = nullptr,
                *tbSair = nullptr;
    TPanel *PanelSelecao = nullptr;
    TEdit *EditNum = nullptr, *EditSerie = nullptr, *EditForn = nullptr, *EditForDes = nullptr;
    TSpeedButton *bbForn = nullptr;
    TDBGrid *DBGridForn = nullptr, *DBGridNF = nullptr;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormDestroy(QObject *sender) override;

    void RetornaSQLFornecedor(QObject *sender, int tipo, QString &sql) const;
    // The three inputs checked, each refusal with its message and the focus on its edit; the
    // number and the supplier must be whole numbers (leading zeros are the same code).
    bool ValidaSelecao();
    void DefineSQLConsulta();
    // Closes both queries (printing disabled until the next selection).
    void FechaConsulta();
    void tbSelecionarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    // Every selected entry once, from page 1, onto an open printer; `porta` says whether the
    // printer set-up codes go first (a real port) or not (the file).
    void ImprimeAutorizacao(TRawPrinter &saida, bool porta);

    // The selection kept by the last successful ValidaSelecao.
    int Numero() const { return numero_; }
    QString Serie() const { return serie_; }
    int Fornecedor() const { return fornecedor_; }

    // The file "<Arquivo>" writes to: "autrec.txt" in the desktop folder.
    static QString ArquivoAutorizacao();

private:
    void MontaTela();
    void QueryNFAfterScroll();
    void TitulosNF();
    void TitulosNFI();
    // Screen, buttons and grids disabled while printing (and enabled again on every way out).
    void HabilitaImpressao(bool habilitar);
    void ImprimeCabecalhoPagina(TRawPrinter &saida);
    void ImprimeCabecalhoNota(TRawPrinter &saida);
    void ImprimeNotaAutorizacao(TRawPrinter &saida);
    void ImprimeItemNota(TRawPrinter &saida);
    void ImprimeRodapeNota(TRawPrinter &saida);

    int numero_ = 0;
    QString serie_;
    int fornecedor_ = 0;
    int linhas_ = 0;
    int pagina_ = 0;
    QString data_, hora_, login_;
};

extern QPointer<TFormAutRec> FormAutRec;
