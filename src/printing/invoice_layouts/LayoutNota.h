#pragma once

#include "printing/MarcaNotasImpressas.h"
#include "printing/invoice_layouts/AgrupamentosNota.h"
#include "printing/layouts/DescricaoLayout.h"
#include "printing/layouts/MotorLayout.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TQuery;
class TDataSet;

// The frame of the pre-printed invoice layouts: one run over the layout SELECT the dispatcher
// hands over, the invoices one after the other, page by page, on the form of one layout. What
// a layout changes is data of its TQuadroNota; a rule of its own is a hook of a TLayoutNota
// subclass.

// Where the print state of the invoices (MarcaNotasImpressas) is written.
enum class TGravacaoNota {
    SoImpressora,         // printer only; the text file marks nothing
    Sempre,               // in both modes
    SempreSemVisualizacao // in both modes, and the text file is not opened for the user
};

// What the instalment area of the header shows.
enum class TParcelasNota {
    Nenhuma,
    // the receivable instalments (the instalments query), PorLinha cells per row, at most Linhas
    // rows, every row at the target LinhaParcelas (so they follow one another from there)
    Cprpg
};

// Whose order the frame reads as the invoice's ("pv"): the first item's or the last item's.
enum class TItemPedidoNota { Primeiro, Ultimo };

// One source of the invoice's observation lines, in the description's order (nfobs is the
// selection's column).
enum class TFonteObservacaoNota {
    Espaco,             // one blank
    ObservacaoNotaDF,   // nfobs of the invoice, only for operation type "DF"
    ObservacaoNota,     // nfobs of the invoice, for every operation type
    ObservacaoNotaDFAR, // nfobs of the invoice, only for operation types "DF" and "AR"
    MensagensFiscais,   // every distinct tax message of the items (suppliers' for "DF", else
                        // the ICMS-contributor client's)
    // the suppliers' messages for "DF" and "AR", else every distinct tax message of the items
    MensagensFiscaisDFAR,
    // the suppliers' messages for "DF" and "AR", else the ICMS-contributor client's
    MensagensFiscaisContribuinteDFAR,
    MensagemEmpresa,        // the current company's invoice message (conf.confmensnf)
    MensagemEmpresaSalvoAC, // the same, except for operation type "AC"
    ObservacaoPedidos       // the note of the orders of the items (first one)
};

// A layout as the frame runs it. Tables of its Descricao: "cabecalho" (header lines; those at or
// after LinhaParcelas are printed after the instalments), "item", "rodape1" (last page) and
// "rodape2" (continuation page); the footers end with an empty line at the next line.
//
// Datasets the lines may name: "nf" (the invoice row), "cli", "cprpg" (its current row is where
// the instalments stopped), "nfi" (the current item; after the items, the last one), "car" (the
// loading's carrier), "pv" (the order of the first or last item, PedidoDoItem). Values: "hora" (the
// run's exit time), "cfop" (the items' CFOP or "Diversos"), "iest" (the recipient state's
// tax-substitute IE), "frete" ('1' issuer pays, '2'), "cnpjcpfcliente", "cnpjcpftransportadora",
// "cnpjcpfemitente", "ieemitente" (centred in 27), numbers "pagina", "paginas", "qtdetotal",
// "valorunitario" and "valortotal" (the current item's by the "VV" rule), "desconto". Conditions:
// "entrada", "saida", "transportadora", "carregamento", "semcarregamento",
// "devolucao" (nfdevnum 1 or more), "semdevolucao", "saidacomhora" (the exit date and time
// print: every operation but 214) and "saidasemhora" (operation 214).
struct TQuadroNota
{
    int Codigo = 0;
    QString Rotina;
    TDescricaoLayout Descricao;

    // Page-start bytes of each mode (the printer's usually; the file's usually none).
    QByteArray InicioPaginaImpressora;
    QByteArray InicioPaginaArquivo;
    // The printer's set-up bytes go to the text file as well (a form without a file mode of its
    // own writes the same bytes whatever the destination).
    bool ControleTambemNoArquivo = false;
    TGravacaoNota Gravacao = TGravacaoNota::SoImpressora;
    // "cnpjcpftransportadora" is the formatting's text whatever the carrier row holds (an empty
    // document, or no carrier, gives the bare punctuation), else blank without a document.
    bool CnpjTransportadoraSempreFormatado = false;
    // Form feeds after every invoice and at a page break, by mode; the one after an invoice
    // followed by CR LF when FimDeLinhaSaltoNota.
    bool SaltoAposNotaImpressora = true;
    bool SaltoAposNotaArquivo = false;
    bool FimDeLinhaSaltoNota = false;
    bool SaltoQuebraImpressora = true;
    bool SaltoQuebraArquivo = false;
    // The count message before the text file is opened (else after).
    bool MensagemAntesVisualizador = false;

    // Item lines a page holds: elqinf − DescontoCapacidade. A layout without a form capacity
    // (continuous paper) does not check elqinf.
    int DescontoCapacidade = 1;
    bool VerificaCapacidade = true;
    TItemPedidoNota PedidoDoItem = TItemPedidoNota::Primeiro;
    int LinhaItem = 0;
    int LinhaObservacao = 0;
    // The continuation lines at a page break, from LinhaContinuacao on (none: no line).
    int LinhaContinuacao = 0;
    QStringList Continuacao;
    // The continuation lines before an observation line (empty: Continuacao).
    QStringList ContinuacaoObservacao;
    // The continuation line is the value "continuacao" of the continued footer, in its place
    // among the footer's lines (else the lines are written before the footer).
    bool ContinuacaoNoRodape = false;
    // After header line LinhaSemContagem (0: none) a bare CR LF that the page's line count leaves
    // out, so the later lines of the page land one physical line below their number.
    int LinhaSemContagem = 0;
    // The footers end with an empty line at the next line (else nothing follows their last line).
    bool LinhaAposRodape = true;
    // The layout's own item lists print before the frame's items (else after them).
    bool ListasAntesDosItens = false;

    QList<TFonteObservacaoNota> FontesObservacao;
    int LarguraObservacao = 0;
    // A line of one blank before the wrapped observation lines (counted with them).
    bool EspacoAntesObservacao = false;
    // Line breaks of the text joined before wrapping (else kept as breaks).
    bool JuntarQuebrasObservacao = true;
    bool RemoverAcentosObservacao = false;

    TParcelasNota Parcelas = TParcelasNota::Nenhuma;
    int LinhaParcelas = 0;
    int ParcelasPorLinha = 0;
    // At most this many rows (0: no limit; the rows push the later header lines and the items
    // down).
    int LinhasParcelas = 0;
    // Every one of the LinhasParcelas rows is written, a blank cell where no instalment is left.
    bool ParcelasFixas = false;
    // Without an instalment one row of the indent alone is written.
    bool LinhaSemParcelas = false;
    // Only the bank-slip instalments (tctdoc "BO") are printed and counted.
    bool ParcelasSoBoletos = false;
    // Blanks before every instalment row (the rows after the first: RecuoParcelasSeguintes, when
    // 0 or more); the text between two cells of a row.
    int RecuoParcelas = 0;
    int RecuoParcelasSeguintes = -1;
    QString SeparadorParcelas;
    // One instalment's cell (segments over "nf" and "cprpg"; numbers "ordemparcela", its place
    // among the invoice's printed kind, and "totalparcelas", how many there are of that kind).
    QList<TSegmento> CelulaParcela;

    // Read once per run for the whole selection: ":0" the selection's nfcod as an integer array;
    // each row carries its invoice's nfcod as "chavenota", the rows in that column's order.
    QString SqlCliente;
    QString SqlParcelas;
    QString SqlItens;
    QString SqlCarregamento;
    QString SqlPedido;
    // The invoice's vehicle (dataset "vei"; empty: none read), as SqlVeiculoNota.
    QString SqlVeiculo;
};

// The frame's queries and line tables of every layout: the client (also a recipient that is
// not a client), the receivable instalments, the items (grouped ones last, by grouping id
// descending), the loading's carrier, the orders of the items.
TQuadroNota QuadroNotaPadrao();
// The carrier of the invoice within its loading: the party of nftranspcod, else of nfmotcod
// (SqlCarregamento; no loading, no row).
QString SqlTransportadoraDaNota();
// The same party whether or not the invoice is in a loading: nftranspcod (1 or more), else
// nfmotcod (neither: no row).
QString SqlTransportadoraOuMotorista();

// One run of an invoice layout. Blocks are the members named after the form's steps; a layout
// with rules of its own overrides the hooks.
class TLayoutNota
{
public:
    explicit TLayoutNota(TQuadroNota quadro);
    virtual ~TLayoutNota();

    // Prints every invoice of `sql` to `destino` ("<Arquivo>": the layout's file on the
    // desktop). In a mode that writes the print state, the invoices' nf rows are locked in code
    // order and the selection read again under the locks (an invoice another workstation marked
    // meanwhile leaves it), marked, printed, and the marks kept only once the output was
    // delivered. A layout row whose elqinf is below 2 refuses the run before anything is marked
    // (layouts that check the capacity).
    // With nothing left to print no output is opened (no set-up bytes reach the port, no file is
    // written or opened) and the count says 0.
    void Executa(const TSQLNotasLayout &sql, const QString &observacao, const QString &destino,
                 bool avisar);

    // Number of pages the invoice needs, by the fit test over its item and observation lines.
    static int ContaPaginas(int linhasItens, int linhasObservacao, int contagem, int elqinf,
                            int desconto);
    // The same over blocks of item lines: each block is tested once, before its first line, and
    // its other lines (those written after an item) fill the form without breaking it.
    static int ContaPaginas(const QList<int> &linhasPorBloco, int linhasObservacao, int contagem,
                            int elqinf, int desconto);

protected:
    void EscreveLinha(const QString &texto, int linha);
    void CarregaNota();
    void ImprimeCabecalho();
    void ImprimeDuplicatas();
    virtual void ImprimeItem();
    virtual void ImprimeRodape(int modo);
    // Before an item line (`item`) or an observation line, whose continuation it writes.
    void QuebraPagina(bool item = true);
    // One invoice of the run (the selection's current row).
    virtual void ImprimeNota();
    void GravaImpressao();
    // Before an item line (`item`) or an observation line: breaks the page when it does not fit.
    void Encaixa(bool item);

    // Hooks of a layout's own rules.
    // After the items and instalments are opened (own calculations).
    virtual void AoAbrirItens() {}
    // Lines put before the wrapped observation lines.
    virtual QStringList LinhasAntesObservacao() { return {}; }
    // The current items row is the layout's own (the frame's item loop skips it): by default a
    // grouped item (est_agrupamento above 0).
    virtual bool ItemProprio();
    // After the header lines and the instalments of a page.
    virtual void AposCabecalho() {}
    // An items row the frame's item loop skips (ItemProprio): the lines it adds to
    // the line count.
    virtual int ContaItemProprio() { return 0; }
    // Lines of the layout's own the invoice's line count adds besides its items and observation.
    virtual int LinhasAdicionais() { return 0; }
    // Lines written right after the current item: they count in the form's item area and in the
    // invoice's line total, but never break the form.
    virtual QStringList LinhasAposItem() { return {}; }
    // After a header line of the description is written (`linha` its target).
    virtual void AposLinhaCabecalho(int linha) { Q_UNUSED(linha); }
    // Lines put after the wrapped observation lines.
    virtual QStringList LinhasAposObservacao() { return {}; }
    // The layout's own item lists, after the frame's items (each line through Encaixa(true)).
    virtual void ImprimeListasProprias() {}
    virtual int LinhasListasProprias() const { return 0; }
    virtual void LiberaListasProprias() {}
    // After the rows of the whole selection are read (a layout's own reads, ConsultaSelecao).
    virtual void AoLerSelecao() {}

    // The discount the items were sold with: over the items sold above their invoiced total
    // (nfi_val_vendido × nfiqtde > nfivt), the difference; 0 when none, and 0 when
    // `soVendaVinculada` and the operation is not of type "VV".
    double SomaDescontoIncondicional(bool soVendaVinculada);
    // The grouped items of the invoice: the current item added to its grouping's record, with
    // its unit value and total (true when the record is new); the record of an id; the list
    // emptied; a record's line (table "agrupado", values "agr_…").
    bool AcumulaAgrupamento(double valorUnitario, double valorTotal);
    TRegistroAgrupamento *LocalizaAgrupamento(int codigo);
    void LiberaAgrupamentos();
    void ImprimeItemAgrupado(const TRegistroAgrupamento &registro);
    const TAgrupamentosNota &Agrupamentos() const { return agrupamentos_; }

    // Rows of the whole selection keyed by invoice ("chavenota"; ":0" the selection's nfcod),
    // for FiltraNota.
    std::unique_ptr<TQuery> ConsultaSelecao(const QString &sql) const;
    // Leaves on `conjunto` the rows of the current invoice only.
    void FiltraNota(TDataSet &conjunto, int nota) const;

    // A CNPJ or CPF formatted; blank when there is none (no mask punctuation alone).
    static QString CnpjCpfOuVazio(const QString &documento);

    TMotorLayout &Motor() { return *motor_; }
    TImpressaoMatricial &Saida() { return *saida_; }
    TDataSet &Selecao();
    TDataSet &Cliente();
    TDataSet &Parcelas();
    TDataSet &Pedido();
    // A line of the layout's own lists adds its quantity to the invoice's total.
    void AdicionaQuantidade(double quantidade) { quantidadeTotal_ += quantidade; }
    TDataSet &Itens();
    QString TipoOperacao() const { return tipoOperacao_; }
    double ValorUnitarioItem() const;
    double ValorTotalItem() const;
    const TQuadroNota &Quadro() const { return quadro_; }

private:
    std::unique_ptr<TQuery> Consulta(const QString &sql, const Variant &parametros) const;
    void MontaObservacoes();
    // The warning of a layout row whose elqinf is below 2; empty when every row has 2 or more.
    QString ValidaCapacidade();
    void TravaSelecao();
    // The rows of every invoice of the selection, read once: the statements, independent of one
    // another, go to the server together (one round trip), then the layout's own reads.
    void LeDadosSelecao();

    TQuadroNota quadro_;
    TSQLNotasLayout sql_;
    QString observacao_;
    std::unique_ptr<TImpressaoMatricial> saida_;
    std::unique_ptr<TMotorLayout> motor_;

    std::unique_ptr<TQuery> selecao_;
    std::unique_ptr<TQuery> cliente_;
    std::unique_ptr<TQuery> parcelas_;
    std::unique_ptr<TQuery> itens_;
    std::unique_ptr<TQuery> carregamento_;
    std::unique_ptr<TQuery> pedido_;
    std::unique_ptr<TQuery> veiculo_;

    // The items' distinct tax messages of an invoice, in their order, and which kinds of
    // recipient see them: an ICMS-contributor client, a supplier.
    struct TMensagensNota
    {
        QStringList Todas;
        bool Contribuinte = false;
        bool Fornecedor = false;
    };

    // What does not change between the invoices of a run, read once: by operation and company
    // the elqinf, by operation its type, by recipient the tax-substitute IE, the company's
    // invoice message.
    QHash<QPair<int, int>, int> elqinfPorOperacao_;
    QHash<int, QString> tipoPorOperacao_;
    QHash<int, QString> iePorParceiro_;
    QString mensagemEmpresa_;
    // By invoice (nfcod): the selection's codes as the statements take them, the items' CFOP
    // ("Diversos" for more than one), the tax messages, the orders' note.
    QString codigosSelecao_;
    QHash<int, QString> cfopPorNota_;
    QHash<int, TMensagensNota> mensagensPorNota_;
    QHash<int, QString> observacaoPedidosPorNota_;
    QString tipoOperacao_;
    QStringList observacoes_;
    int contagemLinhas_ = 0;
    int elqinf_ = 0;
    int pagina_ = 1;
    int paginas_ = 1;
    int linhaItem_ = 1;
    double quantidadeTotal_ = 0;
    TAgrupamentosNota agrupamentos_;
};
