#pragma once

#include "products/FormGradePrecos.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>

class TCommandBatch;
class TFormPrecoItem;
class TFormPrecoItemBase;
class TFormPrecoItemDRE;
class TFormPrecoItemAnterior;
class TGridCustomizado;
class TMenuItem;
class TPopupMenu;

// "Precificação": the wholesale pricing screen. The filter frame selects products; the screen
// lists them and, for the current product, one row per price book of every company that stocks
// it with its costs, taxes, PMZ, ideal price and margins computed by the cost and pricing
// policies. Two states: consulting (the grids read-only, the filters usable) and altering.
// Opened by the classic-menu item "copreco" (the menu's "Precificação" and the key "formpreco").
class TFormPreco : public TFormGradePrecos
{
    Q_OBJECT
public:
    explicit TFormPreco(QWidget *parent = nullptr);
    ~TFormPreco() override;

    TToolButton *bbCopiarLivro;
    TToolButton *ToolButton1;
    TToolButton *tbAjuda;
    TGroupBox *gbProdutos;
    TDBGrid *DBGrid6;
    TLabel *lbQtdeProd;
    TGroupBox *gbPrecos;
    TPopupMenu *PopupMenu2;
    TMenuItem *Detalhado1;
    TMenuItem *ExibirDadosdaUltimaEntrada1;
    TGridCustomizado *GridCustomizado6;

    TQuery *QueryPro;
    TDataSource *DsPro;

    // Unit-level state of the screen.
    int UltimoProdutoSelecionado = 0;
    // The WHERE clause of the preco rows of the current selection (its product and book
    // pairs), with the values of its parameters, for the bulk updates.
    TSQLParametrizado FiltroPrecosSelecionados;

    // The statements of the last selection (their parameters in FiltroPrecosSelecionados).
    const TSQLParametrizado &SQLProdutos() const { return sqlPro_; }

    void HabilitaConsulta(bool consultando) override;

    void bbSelClick(QObject *sender) override;
    void tbAlterarClick(QObject *sender) override;
    void tbGravarClick(QObject *sender) override;
    void tbAjudaClick(QObject *sender);
    void QueryPrecoCalcFields(TDataSet &dataSet) override;
    void QueryPrecoAfterScroll(TDataSet &dataSet) override;
    void QueryProAfterScroll(TDataSet &dataSet);

    // "Desistir": the changed rows back to their loaded values, unmarked; consulting again.
    void Desiste() override;

    // Keys of the screen (it previews them) and of its grids.
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void DBGrid1KeyDown(QObject *sender, int &key, TShiftState shift) override;
    void DBGrid2KeyDown(QObject *sender, int &key, TShiftState shift) override;
    void DBGrid6KeyDown(QObject *sender, int &key, TShiftState shift);
    void DBGrid2KeyPress(QObject *sender, QChar &key) override;
    // Both grids: the mark column's title marks or unmarks the product's books; any other
    // title searches its column.
    void DBGrid2TitleClick(TColumn *coluna);
    // F6: the barcode search of the products grid, then "% Desp. Fixa" of the current row.
    void LocalizaProdutoPorCodigoBarras();
    void Detalhado1Click(QObject *sender);
    void ExibirDadosdaUltimaEntrada1Click(QObject *sender);

    // The item pricing dialogs and the simulation dialog of the current row. An item dialog
    // is filled from the row (its stock company for the last entry), OK only while altering;
    // its values come back into the row only when confirmed and the book is taxed.
    void AbrePrecoItem();
    void AbrePrecoItemAnterior();
    void AbrePrecoItemDRE();
    // The confirmed dialog's values into the current row (posted, so it is marked changed).
    // `percCredICMSAberto` is the ICMS credit % the dialog opened with: the stored percentage
    // changes only when the user changed it.
    void RetornaPrecoItem(TFormPrecoItem &dialogo, const QString &percCredICMSAberto);
    void RetornaPrecoItemAnterior(TFormPrecoItemAnterior &dialogo,
                                  const QString &percCredICMSAberto);
    void RetornaPrecoItemDRE(TFormPrecoItemDRE &dialogo, const QString &percCredICMSAberto);
    // "Copiar Livro": the base book's prices onto the chosen books for the selected products.
    void bbCopiarLivroClick(QObject *sender);
    // "&Exportar": every selected product's price rows to a file on the desktop.
    void ToolButton1Click(QObject *sender);
    // "&Impr.Livro": the price book print screen with the frame's books.
    void tbImprimirClick(QObject *sender) override;

    // Bulk commands (altering state only). The row-by-row steps act on the rows of the
    // current product; the instantaneous ones run one statement over the whole selection.
    void MarcaTodos(bool marcar, bool todosProdutos);
    void MarcaTodosLinhas(const QString &marca);
    void AtribuiPrecoSugeridoFuturo(bool todosProdutos);
    void AtribuiPrecoSugeridoFuturoLinhas();
    void AtribuiPrecoFuturoAtualLinhas();
    void AtribuiPrecoFuturoAtualInstantaneo();
    void AtribuiMesmoValorLinhas(TField &campo, double valor);
    void AtribuiMesmoValorInstantaneo();
    void AjustaPercentualLinhas(TField &campo, double percentual);
    void AjustaPercentualInstantaneo();
    // Those columns, by field.
    static const QStringList &CamposAjustaveis();

    // The statement of an instantaneous command: `atribuicao` ("update preco set …" with its
    // parameters), the audit columns of a row saved by the screen and the selection's filter.
    TSQLParametrizado SQLAtualizacaoSelecao(const TSQLParametrizado &atribuicao) const;

    // The grid columns by field.
    static const QStringList &CamposRastreados();

protected:
    TQuery *ConsultaPrincipal() const override { return QueryPro; }
    const QStringList &CamposRastreadosGrade() const override { return CamposRastreados(); }
    void MarcaLinha(TDataSet &dataSet) override;
    // The link picture of a linked book's code.
    bool DesenhaCelulaLivros(TDBGrid *grid, const QRect &rect, TColor cor, TGridDrawState estado,
                             TColumn *coluna) override;

private:
    void MontaLayout();
    template <class T> void AbreDialogoPreco();
    void RetornaDialogoPreco(TFormPrecoItemBase &dialogo, const QString &percCredICMSAberto);
    // One UPDATE of preco over the selection (SQLAtualizacaoSelecao), then consulting on a
    // new selection.
    void AtualizaSelecao(const TSQLParametrizado &atribuicao);
    // Runs `passo` on the rows of the current product with EmLote set, back on the first row.
    void PercorreLinhasProduto(const std::function<void(TDataSet &)> &passo);
    // Runs `passo` on every selected product, with the progress panel.
    void PercorreProdutos(const std::function<void()> &passo);
    // Restores the product filter after the save's marked-rows filter.
    void RestauraFiltroProduto(int produto, int livro);
    void CriaDataSets();
    void MontaColunas();
    void MontaSQLProduto(TSQLParametrizado &sql, bool comPrecodisp) const;
    void MontaSQLPreco(TSQLParametrizado &sql) const;
    // The date condition of the price filters ('' when "Qualquer Data" is checked).
    QString FiltroDataPreco(TSQLParametrizado &sql) const;
    // The range and comparison of the frame, applied to the values the grid shows.
    void AplicaFiltroValores();
    void MontaFiltroPrecosSelecionados();
    bool abrindo_ = false;
    QSet<int> produtosComLinhas_;
    // The products with rows marked changed since the selection or the last save.
    QSet<int> produtosMarcados_;
    TSQLParametrizado sqlPro_;
};

extern QPointer<TFormPreco> FormPreco;
