#pragma once

#include "platform/ui/Form.h"

#include <QString>

class TBitBtn;
class TDBGrid;
class TDataSource;
class TEdit;
class TGroupBox;
class TMemTable;
class TPanel;
class TSpeedButton;

// "Alterar Item": the lines that replace one item of a basket. The caller fills the item being
// replaced (CarregaItemTroca) and the price arguments of the order's proposal, shows it modally
// and, when Finalizado, applies QueryItens (codigo, prodes, uvedes, valortab, valorven, qtde,
// total). "Finalizar Troca" ends it only when the lines add up to the replaced item's total.
class TFormCestaTrocaItem : public TForm
{
    Q_OBJECT
public:
    explicit TFormCestaTrocaItem(QWidget *parent = nullptr);
    ~TFormCestaTrocaItem() override;

    static const QString Titulo;

    TPanel *PanelTitulo;
    TGroupBox *GroupBoxTrocado, *GroupBoxItens;
    TEdit *EditTrocaCodigo, *EditTrocaDes, *EditTrocaEmb, *EditTrocaVlVen, *EditTrocaQtde,
        *EditTrocaTotal, *EditTrocaVlTab;
    TEdit *EditProCod, *EditProDes, *EditEmbalagem, *EditQtde, *EditVlVen, *EditTotal, *EditVlTab;
    TSpeedButton *bbPro;
    TMemTable *QueryItens;
    TDataSource *DsItens;
    TDBGrid *DBGridItens;
    TEdit *EditNumItens, *EditValor;
    TBitBtn *bbFinalizar;

    // The price arguments of "f_preco": the proposal's book, client, plan and collection type.
    int Livro = 0, Cliente = 0, Plano = 0, TipoCobranca = 0;
    // True once "Finalizar Troca" accepted the lines.
    bool Finalizado = false;

    // The item being replaced, shown in "Produto a ser trocado".
    void CarregaItemTroca(int codigo, const QString &descricao, const QString &embalagem,
                          double valorTabela, double valorVenda, double qtde);

    void EditProCodExit(QObject *sender);
    void bbProClick(QObject *sender);
    void CopiaItem();
    void BuscaValorTabela();
    void CalculaTotalItem();
    void IncluiItemTroca();
    void CalcularSumario();
    void bbFinalizarClick(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);

private:
    void LimpaEntradaTroca();
    QString ultimoCodigo_;
};
