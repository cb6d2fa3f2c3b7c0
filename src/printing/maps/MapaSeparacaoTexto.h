#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "platform/rtl/Variant.h"

#include <array>
#include <memory>
#include <vector>

class TImpressaoMatricial;
class TQuery;

// Where a text map takes the notes of its orders from.
enum class TObservacoesMapa {
    // The order's general note (`pvobs`), when the company's notes flag (`confimpobsmapsep`) is on.
    PorConfiguracao,
    // The order's map note (`pvobsmap`), always; the notes flag is not read.
    SempreMapa,
    // The order's own note (`pvobsped`), when the notes flag is on.
    PedidoPorConfiguracao,
};

// What makes one text separation map differ from the others: its column widths, the printer
// set-up, whether it takes an order list and where its notes come from. Every text map is one
// of these run by TMapaSeparacaoTexto; what a layout prints differently beyond them it
// overrides in a subclass (each step is a virtual member).
struct TQuadroMapaSeparacao
{
    // The layout's routine, for the messages.
    QString Rotina;
    // w1..w5 (quantity ordered, unit, quantity attended, reference, product); their sum is the
    // width of the "=" rules.
    std::array<int, 5> Larguras{19, 9, 15, 25, 88};
    // Sent to a printer before the first line (never to the text file).
    QByteArray ControleInicial;
    // Prints a loading only (no orders mode).
    bool SoCarregamentos = false;
    TObservacoesMapa Observacoes = TObservacoesMapa::PorConfiguracao;
    // Added to w1..w5 for the width of the "=" rules.
    int AcrescimoRegua = 0;
    // The availability check and the notes read the loading's company (`empresa`), not the
    // session's.
    bool EmpresaDoCarregamento = false;
    // The product lines: columns after the standard ones (", f_vv(…) as preco"), terms added to
    // the grouping, and by order (`pvcod` first in the columns, the grouping and the order).
    QString ColunasProdutos;
    QString GrupoProdutos;
    bool PorPedido = false;
};

// The product description of a map line, "section brand packaging" (a product without a brand
// with a blank one), and the joins it needs from `pro` and the line's packaging.
QString ExprDescricaoProdutoMapa();
QString JuncoesDescricaoProdutoMapa();

// The layouts' settings.
TQuadroMapaSeparacao QuadroMapaSeparacaoLayout0();
TQuadroMapaSeparacao QuadroMapaSeparacaoLayout4();

// The frame every text separation map runs on: the map of one loading (`carcod` 1 or more) or
// of a list of orders (`carcod` below 1), by stock address, on a dot-matrix printer or in the
// desktop's "Mapa.txt". The body runs twice on the same steps: a counting pass that writes
// nothing and moves every counter as the printing pass does (so the footer knows the page
// total), then the printing pass. A page holds 62 counted lines; a block that would pass them
// breaks the page first.
//
// Errors of the data selection (a database error) reach the caller. The output steps (the
// availability check, the output, the printing pass) run under a savepoint: their error is
// rolled back to it, reported with avisar ("Erro na Impressão!…") and the call returns
// normally, leaving the caller's transaction usable.
class TMapaSeparacaoTexto
{
public:
    TMapaSeparacaoTexto(TQuadroMapaSeparacao quadro, int empresa, int carcod,
                        std::vector<int> pedidos, QString impressora, bool avisar);
    virtual ~TMapaSeparacaoTexto();
    TMapaSeparacaoTexto(const TMapaSeparacaoTexto &) = delete;
    TMapaSeparacaoTexto &operator=(const TMapaSeparacaoTexto &) = delete;

    // The whole call: selection, counting pass, output.
    void Executa();

    // Layout 0: the map of the loading `carcod` of company `empresa`, or (carcod below 1) of
    // the orders `pedidos` of the current company; to the port `impressora` or "<Arquivo>";
    // `avisar` shows the availability and printing-failure messages. An empty order list in
    // the orders mode prints nothing. (The sales screens reach it through their slot
    // ImprimeMapaSeparacaoLayout0, which the print library's start-up fills with it.)
    static void ImprimeMapaSeparacaoLayout0(int empresa, int carcod,
                                            const std::vector<int> &pedidos,
                                            const QString &impressora, bool avisar);
    // Layout 4: a loading's map as layout 0 prints it, with every order's map note always.
    static void ImprimeMapaSeparacaoLayout4(int empresa, int carcod, const QString &impressora,
                                            bool avisar);

    // "Este carregamento não mais está disponível para mapeamento."
    static const QString TextoIndisponivel;
    // "Erro na Impressão!\r\n1 - Verifique se a impressora está on-line.\r\n2 - Utilize o
    // ambiente de ReImpressão do Mapa de separação."
    static const QString TextoErroImpressao;
    // Lines a page holds.
    static constexpr int LinhasPagina = 62;

protected:
    // The steps (one per block of the map).
    virtual void IniciaLargurasMapaSeparacao();
    virtual void ImprimeCorpoMapa();
    virtual void ImprimeCabecalhoMapa();
    virtual void ImprimeRotasMapa();
    virtual void ImprimeLinhasRotas(const QString &rotas);
    virtual void QuebraPaginaMapa();
    virtual void ImprimeCabecalhoEndereco();
    virtual void ImprimeItemMapa();
    virtual void ImprimeRodapeEndereco();
    virtual void TrocaEnderecoMapa();
    virtual void ImprimeObservacoesMapa();
    virtual void ImprimeLinhaObservacao(const QString &linha);
    virtual void ImprimeResumoMapa();
    virtual void ImprimeResumoLocalidades();
    virtual void ImprimeTitulosLocalidades();
    virtual void ImprimeLinhaLocalidade();

    // The heading an item line that does not fit repeats on the new page (the address's).
    virtual void ImprimeCabecalhoGrupo() { ImprimeCabecalhoEndereco(); }
    // The item line of the current product and the dashed rule under it and the titles.
    virtual QString LinhaItem() const;
    virtual QString ReguaItens() const;
    // The locality lines: with the value column, and the mask of their two counts.
    virtual bool LocalidadeComValor() const { return true; }
    virtual QString MascaraContagemLocalidade() const { return QStringLiteral("#,##0"); }

    // Reads what both passes print (flags, header row, vehicle, gross weight, routes, products).
    virtual void SelecionaDados();
    // The product lines' statement over the parameters :0 (company) and :1 (the condition's
    // value); its columns procod, prodes, qtde, estend, proref, proun and fr.
    virtual QString SqlProdutosMapa() const;
    // The header's fifth line (the loading or the first order) and the left margin of its user
    // line.
    virtual QString LinhaIdentificacaoMapa() const;
    virtual int RecuoUsuarioMapa() const { return 49; }

    bool ModoCarregamento() const { return carcod_ >= 1; }
    bool EmArquivo() const;
    // Writes a line in the printing pass (the counters are the steps' business).
    void Escreve(const QString &texto);
    // SO + texto + DC4 on a printer, texto alone in the file.
    QString Expandido(const QString &texto) const;
    // True when `linhas` more fit on the page.
    bool Cabe(int linhas) const { return linha_ + linhas <= LinhasPagina; }
    // The order condition of the statements: the loading's or the list's, over `pv`, with the
    // loading or the list as the bound parameter `parametro` (":1" …).
    QString CondicaoPedidos(const QString &parametro) const;
    Variant ValorCondicao() const;
    // The company of the orders the map reads: the current one; a loadings-only layout takes
    // the loading's.
    int EmpresaPedidos() const;
    // The company of the availability check and the notes.
    int EmpresaConsultas() const;

    TQuadroMapaSeparacao quadro_;
    int empresa_;
    int carcod_;
    std::vector<int> pedidos_;
    QString impressora_;
    bool avisar_;

    // w1..w5
    int w1_ = 0, w2_ = 0, w3_ = 0, w4_ = 0, w5_ = 0;
    int LarguraRegua() const { return w1_ + w2_ + w3_ + w4_ + w5_ + quadro_.AcrescimoRegua; }

    bool imprimindo_ = false;
    std::unique_ptr<TImpressaoMatricial> saida_;
    int linha_ = 0;
    int pagina_ = 0;
    int totalPaginas_ = 0;
    QString enderecoAtual_;
    int itensEndereco_ = 0;
    int itens_ = 0;
    double totalQtde_ = 0;
    double pesoBruto_ = 0;
    bool bl_ = false;
    bool resumo_ = false;
    bool observacoes_ = false;
    bool quebraEndereco_ = false;
    int ordem_ = 0;
    QString veiculo_;
    QString placa_;
    QString data_;
    QString hora_;
    QString rotas_;
    std::unique_ptr<TQuery> cabecalho_;
    std::unique_ptr<TQuery> produtos_;
    // The current locality row while the locality summary prints.
    TQuery *localidade_ = nullptr;

private:
    void Saida();
};
