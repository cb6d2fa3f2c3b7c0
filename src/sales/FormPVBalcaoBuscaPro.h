#pragma once

#include "core/listings/FormListagem.h"
#include "platform/ui/Form.h"

#include <QPointer>
#include <QString>

#include <optional>

class TBitBtn;
class TButton;
class TCheckBox;
class TEdit;
class TFormPVBalcao;
class TImage;

// "Busca Produto Balcão": the counter order's product search. Each picked line (Enter or double
// click) is priced and inserted into the counter order through the insertion dialog, and the
// search stays open for the next product until Esc; it never hands a line back (Selecionado
// stays false). The statement is built from parts as the desk search's is: the search column's
// expression from TFormPVBuscaPro's table of the result's columns, the typed pattern and the
// exact value bound; one inner join on f_preco for the whole search (100 rows), the gift
// campaign by day, "Sem estoque" widening the list.
//
// Parameters: :0 the text given to f_preco, :1 the pattern, :empresa, :livro, :rca, :cli,
// :plano, :tcob, :valor (the exact value).
class TFormPVBalcaoBuscaPro : public TFormListagem
{
    Q_OBJECT
public:
    explicit TFormPVBalcaoBuscaPro(QWidget *parent = nullptr);
    ~TFormPVBalcaoBuscaPro() override;

    // Set by the counter order screen before showing.
    TFormPVBalcao *Tela = nullptr;
    QString ValorFiltro;
    QString CampoFiltro; // procod, proref or uvecodbar
    bool Selecionado = false;
    // The product picked was already on the order: the screen took over and closed the search.
    bool ItemRepetido = false;

    // The filters: promotions, campaigns, gifts, flexible discount, products without stock.
    TCheckBox *cbPromocao, *cbCampanha, *cbBrinde, *cbDescFlexivel, *cbSemEstoque;

    TQuery *Consulta() const override;
    TTipoColunaBusca &TipoColuna() override { return tipoColuna_; }

    // Raises when CampoFiltro is not one of the three exact-filter columns.
    QString MontarSQL();
    // Rebuilds the statement on the description and opens it with both parameters the pattern.
    void Buscar(const QString &padrao);
    void DefinirColunaBusca(TColumn *coluna);
    // The column under the cursor holds text; the grid column the statement was last rewritten
    // for.
    bool ColunaTexto() const { return tipoColuna_ == TTipoColunaBusca::Texto; }
    std::optional<int> ColunaFiltro;
    // The current row into the counter order screen, its repeated-item check, the insertion
    // dialog; the typed text emptied.
    void InsereItem();

    void FormShow(QObject *sender);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void DBGridBKeyPress(QObject *sender, QChar &key);
    void DBGridBKeyDown(QObject *sender, int &key, TShiftState shift);
    void DBGridBDblClick(QObject *sender);
    void DBGridBColEnter(QObject *sender);
    void DBGridBTitleClick(TColumn *coluna);
    void Timer1Timer(QObject *sender);

protected:
    void DesenhaCelula(const QRect &rect, int dataCol, TColumn *coluna,
                       TGridDrawState estado) override;

private:
    void Reabre(const QString &padrao);

    TTipoColunaBusca tipoColuna_ = TTipoColunaBusca::Numerico;
    QString colunaBusca_;
    QString valorExato_;
    int livro_ = 0;
};

// The search while it is open.
extern QPointer<TFormPVBalcaoBuscaPro> FormPVBalcaoBuscaPro;

// The insertion dialog of a picked line: the price row, the picture (or the default one), the
// stocks, the quantity band and the final value; "Incluir" (Enter in "Quantidade") copies the
// values into the counter order screen's entry and runs its IncluiItem, and the dialog closes
// whatever that does.
class TFormPVBalcaoBuscaProInsert : public TForm
{
    Q_OBJECT
public:
    explicit TFormPVBalcaoBuscaProInsert(QWidget *parent = nullptr);
    ~TFormPVBalcaoBuscaProInsert() override;

    TFormPVBalcao *Tela = nullptr;

    TEdit *EditProCod;
    TEdit *EditProDes;
    TEdit *EditEmbDes;
    TEdit *EditUn;
    TEdit *EditMaster;
    TEdit *EditUVECod;
    TEdit *EditEstoqueGerencial;
    TEdit *EditEstoqueContabil;
    TEdit *EditEstoqueReservado;
    TEdit *EditPromocao;
    TEdit *EditDescQtdeCod;
    TBitBtn *bbDescQtde;
    TEdit *EditPercDesc;
    TEdit *EditPercAum;
    TEdit *EditVlUnit;
    TEdit *EditVlProduto;
    TEdit *EditPviVlFinal;
    TEdit *EditQtde;
    TEdit *EditPercDescAplicado;
    TEdit *EditVlVenda;
    TButton *bbIncluir;
    TBitBtn *bbOrigemPreco;
    TImage *ImagemProduto;

    // The search's current row priced for the counter order.
    void CarregarDadosDoItem(const QString &codigo);
    void localizarDescQtde();
    void calculaSTIPI();
    void bbIncluirClick(QObject *sender);

    // The picture shown when the product has none.
    static QImage ImagemPadrao();

private:
    void FormShow(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormKeyPress(QObject *sender, QChar &key);
    void EditVlVendaExit(QObject *sender);
    void EditPercDescAplicadoExit(QObject *sender);
    void AtualizaVlUnit();
};
