#pragma once

#include "core/listings/FormListagem.h"
#include "platform/rtl/Variant.h"

#include <QList>
#include <QPair>
#include <QString>

#include "core/listings/CriadorSQL.h"

#include <functional>
#include <initializer_list>

class QGridLayout;
class QHBoxLayout;
class TBitBtn;
class TCheckBox;
class TEdit;

// The search text of the basket line's search dialog closed last (its column goes to
// ColunaListagemSalva, as the listings keep theirs).
extern QString TextoBuscaCestaSalvo;

// One grid column of a search dialog: field, title, width; bold for the figure that matters.
struct TColunaBuscaCesta
{
    const char *Campo;
    const char *Titulo;
    int Largura;
    bool Negrito = false;
};

// The type-ahead search of the basket line's four dialogs (proposal, proposal product, basket
// order and basket product): core's immediate listing (a search on every key on the grid's
// current column, the statement re-targeted by ReescreveSQLColuna when the column changes)
// with what these dialogs add: Backspace on an empty text searches again with "%", Enter
// chooses a row (the chosen flag), Esc clears the choice and closes, and closing keeps the
// typed text and the column for the next dialog and clears the descending flag.
//
// Each dialog builds its statement from parts in MontarSQLBusca: the search pattern is :0 and
// every other value a named parameter, which re-targeting keeps.
class TFormBuscaCesta : public TFormListagemImediata
{
    Q_OBJECT
public:
    explicit TFormBuscaCesta(QWidget *parent);
    ~TFormBuscaCesta() override;

    // Set when a row was chosen; the caller reads the query's current row.
    bool Selecionado = false;

    TTipoColunaBusca &TipoColuna() override { return tipoColuna_; }

    // Rebuilds the statement with the dialog's filters and opens it with :0 = padrao.
    virtual void MontarSQLBusca(const QString &padrao) = 0;
    // The search again with "%" (every row of the filters), on the column searched last.
    void Selecionar();
    // Re-targets the search on the column: typing mode from its field, the column as the one
    // last searched, the statement rewritten to filter and sort on it.
    void AlterarColunaBusca(TColumn *coluna);
    // The pattern of the typed text on the grid's current column.
    QString PadraoDigitado() const;

    void DBGridBDblClick(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action);
    // Esc (the choice cleared) and F1 go to the form's keys and are consumed; any other key is
    // left to the grid. The proposal and order searches take it as their key handler.
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);

protected:
    // The grid's columns, in order.
    void CriaColunas(std::initializer_list<TColunaBuscaCesta> colunas);
    // Esc: the choice cleared, the dialog closed.
    void Cancela() override;
    bool TeclaPropria(QChar &key) override;
    // A code filter on row `linha` of `grade`: label, code edit (digits only), list button,
    // description edits. Leaving the edit with another code than the list was built with, or
    // picking another row of the button's list, searches again through `rebusca`; an empty
    // code is a filter that is off.
    TEdit *CriaFiltroCodigo(QWidget *pai, QGridLayout *grade, int linha, const char *rotulo,
                            const char *nomeCodigo, TBitBtn *&botao, const char *nomeBotao,
                            std::initializer_list<TEdit **> descricoes,
                            std::initializer_list<const char *> nomesDescricoes,
                            TSQLLookupEvent sql, std::function<void()> rebusca);
    // The filter's code as the statement takes it (0: off), remembered as the one searched.
    static int CodigoFiltro(TEdit *codigo);
    // Sets the statement (the query closed), binds the named values, opens it with :0.
    void AbreBusca(const QString &sql, const QList<QPair<QString, Variant>> &valores,
                   const QString &padrao);
    // The search again after a filter changed: "%" + the typed text (its wildcards escaped,
    // spaces as "%") + "%", or "%" alone.
    void BuscaComFiltros();
    // The show of the searches by status (orders, service notes): the window flashed, the
    // search run, the grid focused; Enter as Tab.
    void LigaExibicaoSelecionando();
    // The footer with "&Fechar" (bbFechar), which closes the dialog.
    TBitBtn *AdicionaBotaoFechar();
    // The lookup statements of the basket (`cesta`) or the client filter of the proposal and
    // order searches: kind 1 by code, kind 2 the list.
    static QString SQLLookupFiltroCesta(bool cesta, int tipo);

private:
    TTipoColunaBusca tipoColuna_ = TTipoColunaBusca::Numerico;
};

// The colour of a product row of the basket line's product searches, first rule that holds:
// no stock to sell maroon (even on promotion), a promotion green, a campaign teal, a gift
// blue, a flexible discount the window-text colour, otherwise black.
TColor CorProdutoCesta(double estdisp, double promocao, double campanha, double brinde,
                       double percdesc);

// The product searches of the basket line: the colour legend above the grid ("Brinde",
// "Sem estoque", "%Desc Flexível", "Promoção", "Campanha": check boxes that do nothing), rows
// coloured by CorProdutoCesta, the first key re-targeting the statement on the current
// column, title clicks searching the typed text on the clicked column, the window flashing
// every 300 ms while open, the description column focused at show.
class TFormBuscaProdutoCesta : public TFormBuscaCesta
{
    Q_OBJECT
public:
    explicit TFormBuscaProdutoCesta(QWidget *parent);
    ~TFormBuscaProdutoCesta() override;

    TCheckBox *cbBrinde, *cbSemEstoque, *cbDescFlexivel, *cbPromocao, *cbCampanha;

    void DBGridBTitleClick(TColumn *coluna) override;
    void FormShow(QObject *sender);

    // The colour of the current row.
    TColor CorLinha() const;

protected:
    void DesenhaCelula(const QRect &rect, int dataCol, TColumn *coluna,
                       TGridDrawState estado) override;
    QHBoxLayout *Legenda() const { return legenda_; }

private:
    QHBoxLayout *legenda_;
};
