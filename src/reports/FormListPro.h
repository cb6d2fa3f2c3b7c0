#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TImpressaoMatricial;
class TLabel;
class TPanel;
class TToolBar;
class TToolButton;

// "Listagem de produtos" (form key "formlistpro"): the current company's stock printed on a
// dot-matrix printer for counting, grouped by stock address and supplier, a page per street
// letter (the address's first character) and supplier, with a blank for the counted quantity.
class TFormListPro : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormListPro(QWidget *parent = nullptr);
    ~TFormListPro() override;

    static constexpr int LinhasPagina = 66;

    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbGerar = nullptr; // "&Imprimir"
    TToolButton *tbSair = nullptr;
    TPanel *PanelTitulo = nullptr;
    TLabel *Label1 = nullptr;

    // "&Imprimir": the printer and the number of copies asked; every copy written in turn to
    // the one output, each from page 1.
    void tbGerarClick(QObject *sender);
    // One copy of the listing on `saida`, already started.
    void ImprimeListagemProdutos(TImpressaoMatricial &saida);

private:
    void NovaPagina(TImpressaoMatricial &saida);
    void CabecalhoPagina(TImpressaoMatricial &saida);
    void CabecalhoRua(TImpressaoMatricial &saida);
    void CabecalhoFornecedor(TImpressaoMatricial &saida);

    int pagina_ = 1;
    int contador_ = 0;
    QString data_;
    QString hora_;
    QString rua_;
    int fornecedor_ = 0;
    QString nomeFornecedor_;
};

extern QPointer<TFormListPro> FormListPro;
