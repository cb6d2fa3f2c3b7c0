#pragma once

#include "platform/rtl/Variant.h"

#include <QList>
#include <QObject>
#include <QString>

#include <vector>

class QGridLayout;
class TCheckBox;
class TCriadorLookUpDepartamentalizacao;
class TCriadorLookup;
class TEdit;
class TGroupBox;
class TRadioGroup;
class TSpeedButton;
struct TFiltroInventario;

// One filter line of the stock screens at (linha, coluna) of the grid: caption, code edit named
// `nomeCodigo`, list button "bb" + nome and description "Edit" + nome + "Des".
void LinhaFiltroEstoque(QWidget *pai, QGridLayout *grade, int linha, int coluna,
                        const QString &rotulo, const QString &nomeCodigo, const QString &nome,
                        TEdit *&codigo, TSpeedButton *&botao, TEdit *&descricao);

// The product filters of the stock count screens, in one group box: main supplier,
// application and product (the control screen only; the product list takes several codes,
// "VÁRIOS"), department tree, brand, family, "Somente os disponíveis para venda." and the stock
// condition ("Todos", "Estoque Positivo", "Estoque Zero/Negativo"). Every code reaches the
// statements as a bound parameter.
class TFiltrosContagem : public QObject
{
    Q_OBJECT
public:
    TFiltrosContagem(QWidget *pai, bool aplicacaoEProduto);

    TGroupBox *GroupFiltros = nullptr;
    TEdit *EditFpeCod = nullptr, *EditFpeDes = nullptr;
    TEdit *EditAppCod = nullptr, *EditAppDes = nullptr;
    TEdit *EditDepCod = nullptr, *EditDepDes = nullptr;
    TEdit *EditSecCod = nullptr, *EditSecDes = nullptr;
    TEdit *EditCatCod = nullptr, *EditCatDes = nullptr;
    TEdit *EditSCatCod = nullptr, *EditSCatDes = nullptr;
    TEdit *EditMarcasCod = nullptr, *EditMarcasDes = nullptr;
    TEdit *EditFam = nullptr, *EditFamDes = nullptr;
    TEdit *EditProCod = nullptr, *EditProDes = nullptr;
    TSpeedButton *bbFpe = nullptr, *bbApp = nullptr, *bbDep = nullptr, *bbSec = nullptr,
                 *bbCat = nullptr, *bbSCat = nullptr, *bbMarcas = nullptr, *bbFam = nullptr,
                 *bbPro = nullptr;
    TCheckBox *cbDispVenda = nullptr;
    TRadioGroup *rgEstoque = nullptr;

    // A filter edit's code (0 when empty or not a number, "VÁRIOS" included).
    static int Codigo(TEdit *edit);
    int Fornecedor() const { return Codigo(EditFpeCod); }
    // The chosen products: one code, or the list of "VÁRIOS".
    std::vector<int> Produtos() const;
    // The filters of an inventory's opening.
    TFiltroInventario Filtro() const;

    // The conditions on pro / est (and fpe when joined), each code added to `valores` and
    // written as its placeholder; `dispVenda` the text of the available-for-sale condition.
    QString Condicoes(QList<Variant> &valores, const QString &dispVenda) const;
    // The product's main-supplier join when a supplier is chosen ('' otherwise).
    QString JuncaoFornecedor(QList<Variant> &valores, const QString &produto) const;
    // Binds `valores` to the query's ":0", ":1" … by name, wherever they appear in its text.
    static void AtribuiParametros(class TQuery &query, const QList<Variant> &valores);
    // The supplier as the count sheet heads it: "Fornecedor: " + code + " - " + name, or ''.
    QString TextoFornecedor() const;

private:
    TCriadorLookUpDepartamentalizacao *departamentos_ = nullptr;
};
