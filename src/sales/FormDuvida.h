#pragma once

#include "platform/ui/Form.h"

#include <optional>

class TBitBtn;
class TMemo;
class TPanel;

// "Informações sobre o Preço do Produto.": how the price of a product in a packaging was found
// for an order (book, promotion or price column, final price), in four read-only memos. A panel
// whose memo stays empty is hidden; the yellow warning panel shows when the plan's column is
// not in the book. Esc and "&OK" close it. Created for one explanation and released after it
// (ExplicaPrecoProduto).
class TFormDuvida : public TForm
{
    Q_OBJECT
public:
    explicit TFormDuvida(QWidget *parent = nullptr);

    TPanel *PanelLivro;
    TMemo *MemoLivro;
    TPanel *PanelPromocao;
    TMemo *MemoPromo;
    TPanel *PanelColuna;
    TMemo *MemoCol;
    TPanel *PanelInfo;
    TMemo *MemoINFO;
    TPanel *PanelPrecoFinal;
    TMemo *MemoPreco;
    TBitBtn *bbOk;

    // Fills the memos for a product, packaging (uvecod), RCA, channel, plan and client. A lookup
    // that fails leaves what was filled before it and raises.
    void Explica(int produto, int embalagem, int rca, const QString &canal, int plano, int cliente);
    // Hides each panel whose memo is empty.
    void AjustaPaineis();

    void FormShow(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);

private:
    // The book of the explanation, its memo lines written.
    int ExplicaLivro(int rca, const QString &canal, int cliente, int produto);
    // The promotion's price when the product has one (memo lines written).
    std::optional<double> ExplicaPromocao(int livro, int produto, int embalagem, int rca,
                                          const QString &canal, int plano, int cliente);
    double ExplicaColuna(int livro, int produto, int embalagem, const QString &canal, int plano,
                         int cliente);
};

// Explains the price of a product to the user: TFormDuvida filled and shown modally, then
// released. When a lookup fails the form still shows what it had, and the exception then
// reaches the caller.
void ExplicaPrecoProduto(int produto, int embalagem, int rca, const QString &canal, int plano,
                         int cliente);
