#pragma once

#include "core/forms/FormBase.h"
#include "platform/print/TRvSystem.h"
#include "salesforce/MetaParceiro.h"

#include <QList>
#include <QString>

#include <functional>

class TColumn;
class TDataSource;
class TDBGrid;
class TField;
class TGroupBox;
class TQuery;
class TReportCanvas;
class TToolBar;
class TToolButton;

// The Courier listing of a goal grid: page header (a banner line, a rule, the title, the column
// titles and a rule), one line per party (code, name, value and mix), a page broken once more
// than `LimiteLinhas` lines (column titles, rule and rows) are on it, closed by a long rule, and
// a closing rule at the end. Every line after the title starts with a blank.
struct TListagemMetasParceiro
{
    QString Banner;       // right-aligned in the width
    QString Titulo;       // "METAS DOS CLIENTES"
    QString TituloCodigo; // "CLIENTE "
    QString TituloValor = QStringLiteral("VL VENDA ");
    QString TituloMix = QStringLiteral("QTD MIX ");
    int LimiteLinhas = 63;
    struct Linha
    {
        int Codigo = 0;
        QString Nome;
        double Valor = 0;
        int Mix = 0;
    };
    QList<Linha> Linhas;

    // The page's lines as printed (the canvas's page capacity decides the closing rule).
    void Desenha(TReportCanvas &canvas) const;
    // The text of one party's line.
    static QString TextoLinha(const Linha &linha);
};

// What sets one goal grid apart from its twin.
struct TDesenhoGradeMeta
{
    QString Nome;        // the form's object name
    QString Caption;     // "Manutenção de Meta Cliente"
    QString Titulo;      // the title panel: "DEFINIÇÃO DE META CLIENTE"
    QString CaixaGrade;  // "Clientes"
    QString CampoCodigo; // "cliparcod"
    QStringList Rotulos; // code, name, value, mix, bonus value, bonus mix
    QString TituloListagem, TituloCodigoListagem, TituloPrevia;
    bool ComSelecionar = false; // a "Selecionar" button first in the toolbar
    TDesenhoMetaParceiro Tabela;
    // The grid column F10 readjusts (the value, the first target), the two columns the listing
    // prints as value and mix, and the lines of a listing page before it is broken.
    int ColunaReajuste = 2;
    QStringList ColunasListagem;
    int LimiteLinhasListagem = 63;
    // The integer targets (the mix) shown as whole numbers; otherwise every target column shows
    // "#,##0.00".
    bool InteirasSemDecimais = false;
};

// The goal grid of parties (clients, representatives): every party of the list with its
// targets, each row saved as soon as it is posted (one upsert of value, mix and bonuses); F9
// gives one value to every row and F10 readjusts every value by a percentage, both checked
// first and saved in one transaction (all or none); a title click searches the column ("Buscar
// Meta"); Esc closes, or gives up the row being edited; F1 help 108; "&Imprimir" the Courier
// listing. A save refused by the database is shown and leaves the row unsaved (in edit).
class TGradeMetaParceiro : public TFormBase
{
    Q_OBJECT
public:
    TGradeMetaParceiro(const TDesenhoGradeMeta &desenho, QWidget *parent = nullptr);
    ~TGradeMetaParceiro() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar = nullptr, *tbImprimir, *tbAjuda, *tbSair;
    TGroupBox *GroupBoxGrade;
    TDBGrid *DBGrid1;
    TQuery *QMCLI;
    TDataSource *DSMCLI;
    TRvSystem RvSystem1;

    const TDesenhoGradeMeta &Desenho() const { return desenho_; }

    // Reads the rows again (the statement and its bound codes from AjustaConsulta).
    void Seleciona();
    // F9 on the selected column (a target column): "Mesmo valor".
    void MesmoValor();
    // F10 on the value column: "Reajuste Automático".
    void ReajusteAutomatico();
    // What the two answer: every row's value readjusted by the percentage, every row's column
    // given the value; saved in one transaction (a refusal shown, the rows back as stored).
    void AplicaReajuste(double percentual);
    void AplicaMesmoValor(TField &campo, const Variant &valor);
    void tbImprimirClick(QObject *sender);

    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

protected:
    // The statement of the rows and its bound values.
    virtual QString SQLLinhas(QList<Variant> &parametros) const = 0;
    // Where the grid's box and the filters go (under the toolbar).
    QWidget *AreaFiltros() const { return areaFiltros_; }

private:
    void QMCLIAfterPost();
    // Sets `campo` on every row (the value given, or each row's readjusted value), then saves
    // them all in one transaction; a refusal puts every row back as stored and is shown.
    void AplicaTodas(TField &campo, const std::function<Variant(const Variant &)> &novo);
    TLinhaMetaParceiro LinhaAtual() const;
    TField *CampoColuna(int coluna) const;

    TDesenhoGradeMeta desenho_;
    QWidget *areaFiltros_ = nullptr;
    bool emLote_ = false;
};
