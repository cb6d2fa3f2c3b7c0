#pragma once

#include "printing/invoice_layouts/LayoutNota.h"

#include <array>
#include <initializer_list>

class TDataSet;

// What the pre-printed invoice forms share on the frame: the form's description, the continued
// footer of asterisk rows, the item query with every item on its own line, and the discount of
// the sale values told before the observation.

// A pre-printed form on the frame: "Nota.txt", its set-up, margin and tables, capacity
// elqinf − 2.
TQuadroNota QuadroFormulario(int codigo, const QString &rotina, const QString &nome,
                             const QByteArray &controle, int margem, QList<TLinhaLayout> cabecalho,
                             QList<TLinhaLayout> item, QList<TLinhaLayout> rodape,
                             QList<TLinhaLayout> continuacao);

// Puts a form's own description on `quadro` (a layout on another one's run and queries): its
// code, set-up, margin and tables.
void DefineFormulario(TQuadroNota &quadro, int codigo, const QString &rotina, const QString &nome,
                      const QByteArray &controle, int margem, QList<TLinhaLayout> cabecalho,
                      QList<TLinhaLayout> item, QList<TLinhaLayout> rodape,
                      QList<TLinhaLayout> continuacao);

// The continued form's footer: rows of `largura` asterisks at `linhas` (after `recuo`), the page
// line, `curtas` rows of `larguraCurta` asterisks and the number line.
QList<TLinhaLayout> RodapeContinuacaoFormulario(std::initializer_list<int> linhas, int largura,
                                                const TLinhaLayout &folha, int curtas,
                                                int larguraCurta, const TLinhaLayout &numero,
                                                const QList<TSegmento> &recuo = {});

// The frame's item query with every item on its own line (groupings or not) and, after the
// line's sequence, the `colunas` a form adds.
QString SqlItensSemAgrupamento(QString sql, const QString &colunas = QString());

// What the items were sold for (column `venda`, the line's total at its sale value) over their
// invoiced totals; negative when sold below them.
double SomaVendaSobreTotal(TDataSet &itens, const QString &venda);

// " Desconto : " right-aligned in `largura` columns and the discount in 19.
QString LinhaDesconto(int largura, double desconto);

// The observation as one paragraph of `largura` columns after a line of one blank: nfobs for
// "DF"/"AR", a blank, the items' messages (the suppliers' for "DF"/"AR", every one otherwise),
// the company message.
void ObservacaoParagrafoDFAR(TQuadroNota &quadro, int largura);

// The observation as one paragraph of `largura` columns: nfobs for "DF"/"AR", a blank, the items'
// messages (the suppliers' for "DF"/"AR", the ICMS-paying client's otherwise), the company
// message.
void ObservacaoContribuinteDFAR(TQuadroNota &quadro, int largura);

// The page-start bytes `inicioPagina` and the form feeds (after an invoice, at a page break) in
// both modes: the text file gets them as the printer does.
void PaginasTambemNoArquivo(TQuadroNota &quadro, const QByteArray &inicioPagina);

// The last page's lines of the loading ("#0000" after `rotuloCarga`), the last item's order
// ("#0000" after `rotuloPedido`), the seller with the seller's mobile and, for a return, the
// returned invoice: the first at target `alvo`, the others on the next lines, each after `recuo`
// and cut to its width in `larguras` (0: whole).
QList<TLinhaLayout> LinhasPedidoVendedor(int alvo, const char *rotuloCarga,
                                         const char *rotuloPedido, const char *rotuloVendedor,
                                         std::array<int, 4> larguras,
                                         const QList<TSegmento> &recuo = {});

// The last page's lines of the loading ("Car.: "), the client's trade name, the client's own
// order number, the client's contact and, for a return, the returned invoice: one after the
// other on the lines after the last one written, each after `recuo` and cut to `largura`.
QList<TLinhaLayout> LinhasClientePedido(int largura, const QList<TSegmento> &recuo = {});

// For a return only, on the line after the last one written: "Dev.NF:", the returned invoice's
// number ("#000000"), "-" and its series, after `recuo` and cut to `largura` (0: whole).
TLinhaLayout LinhaDevolucao(int largura, const QList<TSegmento> &recuo = {});

// `n` asterisks, " Continua " and `m` asterisks.
QString LinhaContinua(int n, int m);

// The continuation at line `linha` of the wide forms: 119 asterisks, " Continua " and 6 before an
// item, 105 asterisks before an observation line.
void ContinuacaoLarga(TQuadroNota &quadro, int linha);
