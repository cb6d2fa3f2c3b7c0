/*
 * Prints the delivery manifest, invoice by invoice, with a signature block per client and totals
 * per loading. ImprimeRomaneioEntregaEm opens one query for the 'GC'/'C' operations and one for
 * 'G', and runs each through its own TSecaoRomaneio on a shared output. Imprime compares each row
 * with the keys of the previous one to open headings, and with the following row to close footers,
 * so the query order is part of the logic. The line, heading and footer routines share linha_,
 * whose limit decides when a page breaks.
 */
#include "printing/manifest/RomaneioEntrega.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/printing/FormImpressoras.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "core/validation/Documentos.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "printing/engine/ImpressaoMatricial.h"
#include "printing/manifest/SelecoesRomaneio.h"

namespace {

// A line is still accepted while linha_ + 1 does not exceed this, so a page is full once linha_ is
// 61.
constexpr int UltimaLinha = 61;
constexpr int Largura = 137;
// ESC/P codes that turn double-width printing on and off.
const QString SO = QStringLiteral("\x0e");
const QString DC4 = QStringLiteral("\x14");

// The operation statuses of each section.
const QString StatusSecao1 = QStringLiteral(" and opnfsta in ('GC','C') ");
const QString StatusSecao2 = QStringLiteral(" and opnfsta = 'G' ");

// Status goes into the ON clause of the operation join and condicoes after the where clause, so
// both must begin with "and". The operation join is an inner one, so an invoice of another status
// drops out entirely. As the select is distinct, a column added to the order by must be added to
// the select list as well.
QString SqlNotas(const QString &condicoes, const QString &status)
{
    // Orders, plans and representatives are joined left: an invoice without them still goes
    // on the driver's manifest.
    return QStringLiteral(
               "select distinct nfcod, nfnum, nfserie, nfparcod, nfempparcod, nfopnfcod, nfvl, "
               "nfcarcod, cliloccod, opnfdes, c.pardes as cliente, c.parfan, clicontato, "
               "clicontent, clicontcob, opnfnat, v.pardes as vendedor, pvtccod, tcdes, tctdoc, "
               "plpgdes, c.parcnpjcpf as cnpj, c.parierg as ie, mundes, cliruaent, clibaient, "
               "munufsigla, carcadhorario, loccod, locdes "
               "from nf join car on carcod = nfcarcod and carempparcod = nfempparcod "
               "join opnf on opnfcod = nfopnfcod ") +
           status +
           QStringLiteral(
               "join cli on cliparcod = nfparcod join par c on c.parcod = nfparcod "
               "left join loc on loccod = cliloccod left join mun on muncod = climuncodent "
               "left join pv on pvcod = nfpvcod and pvempparcod = nfempparcod "
               "left join plpg on plpgcod = pvplpgcod left join tc on tccod = pvtccod "
               "left join par v on v.parcod = pvrcaparcod "
               "where nfempparcod = :0 and coalesce(nfsta, '') <> 'EX' ") +
           condicoes +
           // By loading, locality and client, as the daily billing report: groups are runs of
           // consecutive rows, so an order by invoice code would break them apart.
           QStringLiteral(" order by nfcarcod, cliloccod, nfparcod, nfnum, nfserie, nfcod");
}

// One section of the manifest; its state restarts with each section.
class TSecaoRomaneio
{
public:
    // Holds a reference to the output, which must outlive the section; both sections write to the
    // same one.
    TSecaoRomaneio(TImpressaoMatricial &saida, const QString &status, QChar separador,
                   bool contatos, const QDateTime &agora)
        : saida_(saida), status_(status), separador_(separador), contatos_(contatos), agora_(agora)
    {
    }

    void Imprime(TQuery &notas);

private:
    // Wraps the text in the double-width codes for a printer and leaves it bare for a file.
    QString Expandido(const QString &texto) const
    {
        return saida_.EmArquivo() ? texto : SO + texto + DC4;
    }
    QString Campo(const char *nome) const
    {
        return notas_->FieldByName(QString::fromLatin1(nome)).AsString();
    }
    int Inteiro(const char *nome) const
    {
        return notas_->FieldByName(QString::fromLatin1(nome)).AsInteger();
    }

    // Writes and counts `texto`, breaking the page first when it is full.
    void LinhaComTeste(const QString &texto)
    {
        if (linha_ + 1 > UltimaLinha)
            QuebraPagina();
        saida_.ImprimirLinha(texto);
        ++linha_;
    }
    // Repeats the page and loading headings but not those of locality and client, so a client's
    // invoices carry on right below the loading. Both headings write straight to saida_, which
    // keeps a page break from starting another one.
    void QuebraPagina()
    {
        saida_.NovaPagina();
        CabecalhoPagina();
        CabecalhoCarregamento();
    }
    void CabecalhoPagina();
    void CabecalhoCarregamento();
    void CabecalhoLocalidade();
    void CabecalhoCliente();
    void LinhaNota();
    void RodapeCliente();
    void VerificaEspaco()
    {
        if (linha_ + 1 > UltimaLinha)
            QuebraPagina();
    }
    void RodapeCarregamento();

    TImpressaoMatricial &saida_;
    QString status_;
    QChar separador_;
    bool contatos_;
    QDateTime agora_;
    TQuery *notas_ = nullptr;

    // The count the page tests use. Headings and footers add fixed amounts to it instead of one
    // per line written. A new loading takes it to 4, 7 with the loading, 9 with the locality, 12
    // with the client and its titles, and 13 with the first invoice.
    int linha_ = 0;
    int pagina_ = 0;
    // Keys of the previous row. Starting at 0, they make the first row of a section open all the
    // headings.
    int ultimoCarregamento_ = 0;
    int ultimaLocalidade_ = 0;
    int ultimoCliente_ = 0;
    int localidades_ = 0;
    int clientes_ = 0;
    // Totals of the current client, restarted by Imprime when a new one begins; the footer just
    // reads them.
    int notasCliente_ = 0;
    double valorCliente_ = 0;
    double valorCarregamento_ = 0;
    // The loading's driver, read once by Imprime and kept here so that each page break can print
    // it without another query.
    int motorista_ = 0;
    QString nomeMotorista_;
};

void TSecaoRomaneio::CabecalhoPagina()
{
    linha_ = 0;
    // Imprime sets this back to 0 for each loading, so numbering starts again at 1.
    ++pagina_;
    for (const QString &l : CabecalhoPaginaRomaneio(
             !saida_.EmArquivo(), QStringLiteral("Romaneio de entrega"), pagina_, agora_))
        saida_.ImprimirLinha(l);
    linha_ += 4;
}

void TSecaoRomaneio::CabecalhoCarregamento()
{
    const QString so = saida_.EmArquivo() ? QString() : SO;
    const QString dc4 = saida_.EmArquivo() ? QString() : DC4;
    saida_.ImprimirLinha(
        AlinhaTexto(so + QStringLiteral("CARREGAMENTO : ") +
                        FormatFloat(QStringLiteral("0000000"), Inteiro("nfcarcod")),
                    28, 'e', false) +
        QStringLiteral("DATA DO FATURAMENTO: ") +
        FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"),
                       notas_->FieldByName(QStringLiteral("carcadhorario")).AsDateTime()) +
        dc4);
    saida_.ImprimirLinha(AlinhaTexto(QStringLiteral("MOTORISTA : ") +
                                         FormatFloat(QStringLiteral("000000"), motorista_) +
                                         QStringLiteral(" - ") + nomeMotorista_,
                                     56, 'e', true));
    linha_ += 3;
}

void TSecaoRomaneio::CabecalhoLocalidade()
{
    // Asks for room for two counted lines: with linha_ at 59 the heading still fits, at 60 it
    // moves to a new page.
    if (linha_ + 2 > UltimaLinha)
        QuebraPagina();
    saida_.ImprimirLinha(RepeteCaractere('-', Largura));
    saida_.ImprimirLinha(AlinhaTexto(Expandido(QStringLiteral("LOCALIDADE: ") + Campo("loccod") +
                                               QStringLiteral(" - ") + Campo("locdes")),
                                     Largura, 'c', false));
    saida_.ImprimirLinha(QStringLiteral(" "));
    linha_ += 2;
}

void TSecaoRomaneio::CabecalhoCliente()
{
    if (linha_ + 1 > UltimaLinha)
        QuebraPagina();
    saida_.ImprimirLinha(
        AlinhaTexto(QStringLiteral("RAZAO SOCIAL: ") + Campo("nfparcod") + QLatin1Char('-') +
                        Campo("cliente"),
                    60, 'e', true) +
        AlinhaTexto(QStringLiteral("FANTASIA: ") + Campo("parfan"), 34, 'e', true) +
        AlinhaTexto(QStringLiteral(" KM:________________   Hora:_______________"), 45, 'e', true));
    saida_.ImprimirLinha(
        AlinhaTexto(QStringLiteral("CNPJ: ") + FormataCPFCNPJ(Campo("cnpj")), 60, 'e', true) +
        AlinhaTexto(QStringLiteral("I.E.: ") + Campo("ie"), 34, 'e', true));
    saida_.ImprimirLinha(AlinhaTexto(QStringLiteral("END. ENTREGA: ") + Campo("cliruaent") +
                                         QStringLiteral(" - ") + Campo("clibaient"),
                                     60, 'e', true) +
                         AlinhaTexto(QStringLiteral("MUNICIPIO: ") + Campo("mundes") +
                                         QStringLiteral(" - ") + Campo("munufsigla"),
                                     60, 'e', true));
    // The contact lines depend on a company setting that ImprimeRomaneioEntregaEm reads once for
    // both sections.
    if (contatos_) {
        static const std::pair<const char *, const char *> contatos[] = {
            {"COMPRAS:", "clicontato"},
            {"RECEBIMENTO:", "clicontent"},
            {"COBRANCA:", "clicontcob"}};
        for (const auto &[titulo, campo] : contatos)
            saida_.ImprimirLinha(AlinhaTexto(QString::fromLatin1(titulo), 13, 'e', false) +
                                 AlinhaTexto(Campo(campo), 67, 'e', true));
    }
    // With linha_ at 60 on entry this makes 61, so the empty line is dropped and the titles below
    // open a new page.
    ++linha_;
    // The empty line is left out on a full page; the titles go through the page test.
    if (linha_ + 1 <= UltimaLinha) {
        saida_.ImprimirLinha();
        ++linha_;
    }
    LinhaComTeste(AlinhaTexto(QStringLiteral(" Nota Fiscal "), 15, 'e', false) +
                  AlinhaTexto(QStringLiteral("Valor "), 10, 'e', false) +
                  AlinhaTexto(QStringLiteral("Operacao "), 39, 'e', false) +
                  AlinhaTexto(QStringLiteral("Cobranca "), 23, 'e', false) +
                  AlinhaTexto(QStringLiteral("Plano de Pagamento"), 25, 'e', false) +
                  AlinhaTexto(QStringLiteral("Vendedor"), 25, 'e', true));
}

// The column widths 15, 10, 39, 23, 25 and 25 repeat those of the titles in CabecalhoCliente, and
// with cutting on a long name can't push the later columns; change both places together. In the
// second section invoice 1234 of series 1 prints as "*001234-1".
void TSecaoRomaneio::LinhaNota()
{
    LinhaComTeste(
        AlinhaTexto(separador_ + FormatFloat(QStringLiteral("000000"), Inteiro("nfnum")) +
                        QLatin1Char('-') + Campo("nfserie"),
                    15, 'e', true) +
        AlinhaTexto(FormatFloat(QStringLiteral("#,##0.00"),
                                notas_->FieldByName(QStringLiteral("nfvl")).AsFloat()),
                    10, 'e', true) +
        AlinhaTexto(Campo("nfopnfcod") + QStringLiteral(" - ") + Campo("opnfdes"), 39, 'e', true) +
        AlinhaTexto(Campo("tcdes"), 23, 'e', true) + AlinhaTexto(Campo("plpgdes"), 25, 'e', true) +
        AlinhaTexto(Campo("vendedor"), 25, 'e', true));
}

// Closes a client with its number of invoices, their value and the block to be filled in and
// signed by hand. It uses the accumulated totals and no field of the current row, because Imprime
// has already moved the cursor.
void TSecaoRomaneio::RodapeCliente()
{
    if (linha_ + 1 > UltimaLinha)
        QuebraPagina();
    // Taken after the possible page break, so it refers to the page this footer is on. It decides
    // on the last empty line: at 59 that line is written, at 60 it is left out.
    const int antes = linha_;
    saida_.ImprimirLinha(RepeteCaractere('-', 23));
    saida_.ImprimirLinha(
        AlinhaTexto(
            QStringLiteral(" (") + QString::number(notasCliente_) +
                (notasCliente_ < 2 ? QStringLiteral(" NOTA) ") : QStringLiteral(" NOTAS) ")),
            15, 'e', true) +
        AlinhaTexto(FormatFloat(QStringLiteral("#,##0.00"), valorCliente_), 15, 'e', true));
    saida_.ImprimirLinha(QStringLiteral(" "));
    saida_.ImprimirLinha(AlinhaTexto(QStringLiteral("Qtde Itens: "), 25, 'e', true) +
                         AlinhaTexto(QStringLiteral("Qtde Volumes: "), 25, 'e', true));
    saida_.ImprimirLinha(QStringLiteral(" "));
    const QString margem(20, QLatin1Char(' '));
    saida_.ImprimirLinha(margem + AlinhaTexto(RepeteCaractere('_', 58), 60, 'c', false) +
                         AlinhaTexto(RepeteCaractere('_', 22), 30, 'c', false) +
                         RepeteCaractere('_', 27));
    saida_.ImprimirLinha(
        margem +
        AlinhaTexto(QStringLiteral("Assinatura do resp. pelo recolhimento da mercadoria"), 60, 'c',
                    false) +
        AlinhaTexto(QStringLiteral("R.G."), 30, 'c', false) +
        AlinhaTexto(QStringLiteral("Matricula"), 27, 'c', false));
    ++linha_;
    if (antes + 2 <= UltimaLinha) {
        saida_.ImprimirLinha(QStringLiteral(" "));
        ++linha_;
    }
}

// Closes a loading with its value, the instalments by collection type, the counts and the weight.
// The loading comes from ultimoCarregamento_, since the cursor is on the next one or past the end
// by now.
void TSecaoRomaneio::RodapeCarregamento()
{
    const Variant parametros = VarArrayOf({ultimoCarregamento_, Sessao.CodigoEmpresa});
    // Receivable instalments of the loading's invoices that stand: cancelled invoices, deleted
    // instalments and payable titles are not the driver's to collect.
    const auto tipos = AbreConsultaSQL(SqlCobrancasCarregamento(status_), parametros);
    const double peso = RetornaValorSQL(SqlPesoBrutoCarregamento(status_), parametros).AsFloat();
    const QString traco = QStringLiteral("   ") + RepeteCaractere('-', 48);
    // The rows are 30 + 22 = 52 columns wide, which puts the closing bars under each other.
    const auto total = [](const QString &titulo, const QString &valor) {
        return AlinhaTexto(titulo, 30, 'e', false) +
               AlinhaTexto(valor + QStringLiteral(" |"), 22, 'd', false);
    };
    LinhaComTeste(RepeteCaractere('=', Largura));
    LinhaComTeste(
        AlinhaTexto(QStringLiteral("TOTAL GERAL :"), 30, 'e', false) +
        AlinhaTexto(FormatFloat(QStringLiteral("#,##0.00"), valorCarregamento_), 20, 'd', false));
    LinhaComTeste(QStringLiteral(" "));
    LinhaComTeste(traco);
    LinhaComTeste(AlinhaTexto(QStringLiteral("  | TOTAL DOS TIPO DE COBRANCA "), 25, 'e', false) +
                  AlinhaTexto(QStringLiteral("|"), 21, 'd', false));
    for (tipos->First(); !tipos->Eof(); tipos->Next())
        LinhaComTeste(total(QStringLiteral("  | ") +
                                tipos->FieldByName(QStringLiteral("tcdes")).AsString() +
                                QLatin1Char(':'),
                            FormatFloat(QStringLiteral("#,#0.00"),
                                        tipos->FieldByName(QStringLiteral("cprpgv")).AsFloat())));
    LinhaComTeste(traco);
    LinhaComTeste(total(QStringLiteral("  | NUM. LOCALIDADES :"), QString::number(localidades_)));
    LinhaComTeste(total(QStringLiteral("  | NUM. ENTREGAS :"), QString::number(clientes_)));
    LinhaComTeste(total(QStringLiteral("  | PESO BRUTO DA CARGA :"),
                        FormatFloat(QStringLiteral("#,##0.00"), peso)));
    LinhaComTeste(traco);
    // These two lines skip the page test; Imprime starts a new page right after them.
    saida_.ImprimirLinha(QStringLiteral(" "));
    saida_.ImprimirLinha(RepeteCaractere('=', Largura));
    // A section can go through several loadings, so what was summed for this one must not reach
    // the next.
    valorCarregamento_ = 0;
    localidades_ = 0;
    clientes_ = 0;
}

// Handles each row in three steps: open the headings its keys call for, print and add up the
// invoice, then look at the next row to decide on footers. Both ends compare loading, locality and
// client from the widest to the narrowest, so each client heading gets its footer; a new key would
// have to enter both.
void TSecaoRomaneio::Imprime(TQuery &notas)
{
    notas_ = &notas;
    for (notas.First(); !notas.Eof();) {
        const int carregamento = Inteiro("nfcarcod");
        const int localidade = Inteiro("cliloccod");
        const int cliente = Inteiro("nfparcod");
        // Counted before the stored keys change below. The loading is part of the test because two
        // loadings in a row may share a locality, which counts once in each.
        if (localidade != ultimaLocalidade_ || carregamento != ultimoCarregamento_)
            ++localidades_;
        // A client served in two localities is two deliveries, each with its own invoice count and
        // value.
        if (cliente != ultimoCliente_ || localidade != ultimaLocalidade_ ||
            carregamento != ultimoCarregamento_) {
            ++clientes_;
            notasCliente_ = 0;
            valorCliente_ = 0;
        }
        // A wider change also opens the narrower headings: a loading prints all four, a locality
        // its own and the client's, a client just one. The branches store the new keys before
        // printing.
        if (carregamento != ultimoCarregamento_) {
            ultimoCarregamento_ = carregamento;
            ultimaLocalidade_ = localidade;
            ultimoCliente_ = cliente;
            pagina_ = 0;
            // One query per loading, made before the headings that print its result.
            const Variant motorista = RetornaValorSQL(
                QStringLiteral("select parcod, pardes from par join car on carparcod = parcod "
                               "where carcod = :0 and carempparcod = :1"),
                VarArrayOf({carregamento, Sessao.CodigoEmpresa}));
            motorista_ = motorista[0].AsInteger();
            nomeMotorista_ = motorista[1].AsString();
            CabecalhoPagina();
            CabecalhoCarregamento();
            CabecalhoLocalidade();
            CabecalhoCliente();
        } else if (localidade != ultimaLocalidade_) {
            ultimaLocalidade_ = localidade;
            ultimoCliente_ = cliente;
            CabecalhoLocalidade();
            CabecalhoCliente();
        } else if (cliente != ultimoCliente_) {
            ultimoCliente_ = cliente;
            CabecalhoCliente();
        }
        LinhaNota();
        ++notasCliente_;
        // The invoice's value enters both the client's and the loading's sum; they are cleared at
        // different moments, so neither can be derived from the other.
        const double valor = notas.FieldByName(QStringLiteral("nfvl")).AsFloat();
        valorCliente_ += valor;
        valorCarregamento_ += valor;

        // From here on the fields belong to the following row, which is why the comparisons below
        // use the local copies taken at the top of the loop.
        notas.Next();
        // The end test comes first, so no field is read past the last row and the last loading is
        // closed like the others. If client 7 in locality 10 is followed by client 7 in locality
        // 12, the second branch closes it here and the next pass opens it again.
        if (notas.Eof() || Inteiro("nfcarcod") != carregamento) {
            RodapeCliente();
            // The client's footer may have filled the page, so room is checked again before the
            // totals start.
            VerificaEspaco();
            RodapeCarregamento();
            saida_.NovaPagina();
        } else if (Inteiro("cliloccod") != localidade) {
            RodapeCliente();
            VerificaEspaco();
        } else if (Inteiro("nfparcod") != cliente) {
            RodapeCliente();
        }
    }
}

} // namespace

// Returns false when neither section has an invoice, after telling the user and before any output
// is created.
bool ImprimeRomaneioEntregaEm(const QString &destino, const QString &condicoes)
{
    QString filtro = condicoes;
    // Turns the parameter name into the invoice's column: " and P_CARCOD = 152 " becomes " and
    // nfcarcod = 152 ". The result is joined into both queries as SQL text, so condicoes must
    // already be validated.
    filtro.replace(QStringLiteral("P_CARCOD"), QStringLiteral("nfcarcod"));
    // Read once, so the pages of both sections carry the same time.
    const QDateTime agora = DataHoraServidor();
    const bool contatos =
        RetornaValorSQL(QStringLiteral("select conf_imprromcontato from conf where "
                                       "confempparcod = :0"),
                        Variant(Sessao.CodigoEmpresa))
            .AsString() == QLatin1String("S");
    const Variant empresa(Sessao.CodigoEmpresa);
    const auto secao1 = AbreConsultaSQL(SqlNotas(filtro, StatusSecao1), empresa);
    const auto secao2 = AbreConsultaSQL(SqlNotas(filtro, StatusSecao2), empresa);
    if (secao1->IsEmpty() && secao2->IsEmpty()) {
        MostraMensagem(QStringLiteral("Não existe nada a ser impresso."), MENS_INFORMACAO);
        return false;
    }
    TImpressaoMatricial saida(
        destino, TImpressaoMatricial::ArquivoNaAreaDeTrabalho(QStringLiteral("Romaneio.txt")));
    // Draft, 10 cpi, condensed, 1/6" and 66/360" lines.
    saida.ControleInicial = QByteArrayLiteral("\x1b\x78\x00\x1b\x50\x1b\x0f\x1b\x32\x1b\x2b\x42");
    saida.Iniciar();
    // A new object per section starts with empty keys and totals, so a loading present in both
    // gets its headings again and is numbered from page 1 in each.
    if (!secao1->IsEmpty())
        TSecaoRomaneio(saida, StatusSecao1, QLatin1Char(' '), contatos, agora).Imprime(*secao1);
    if (!secao2->IsEmpty()) {
        saida.ImprimirLinha(QStringLiteral(" "));
        saida.ImprimirLinha(RepeteCaractere('*', Largura));
        // The asterisk goes before each invoice number and tells these invoices from those of the
        // first section, which carry a blank.
        TSecaoRomaneio(saida, StatusSecao2, QLatin1Char('*'), contatos, agora).Imprime(*secao2);
    }
    saida.Finalizar();
    return true;
}

// The interactive way in: a cancelled printer choice ends it before any query runs. The result is
// ignored because the user has already seen the message when there was nothing to print.
void ImprimeRomaneioEntrega(const QString &condicoes)
{
    TImpressoraEscolhida escolha;
    if (!EscolheImpressora(escolha))
        return;
    ImprimeRomaneioEntregaEm(escolha.Porta, condicoes);
}
