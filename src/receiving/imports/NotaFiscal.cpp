/*
 * Turns a DI XML file into costed products. CarregaArquivo walks the declaration's children in
 * document order: LeAdicao fills a TAdicao with its goods, and LeInformacaoComplementar scans the
 * broker's free text for the customs expenses, Siscomex fee and ICMS of the additions. An addition
 * matched by a block goes through CalculaAdicao, which spreads its amounts over its products and
 * adds to the declaration's totals. The shares divide by the goods values LeAdicao has summed, so
 * the additions must come before the complementary text. A malformed number or date in the XML, or
 * a required node that is absent, ends the load with an Exception.
 */
#include "receiving/imports/NotaFiscal.h"

#include "core/text/TextoExtracao.h"
#include "platform/files/XmlParse.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>

#include <cstring>

namespace importacao {

namespace {

QString NomeNo(const xmlNode *no)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(no->name));
}

QString TextoNo(const xmlNode *no)
{
    // xmlNodeGetContent allocates the string it returns and the caller owns it, so the text is
    // copied into the QString before xmlFree releases it.
    xmlChar *conteudo = xmlNodeGetContent(no);
    const QString texto = QString::fromUtf8(reinterpret_cast<const char *>(conteudo));
    xmlFree(conteudo);
    return texto;
}

bool EhElemento(const xmlNode *no, const char *nome)
{
    return no->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char *>(no->name), nome) == 0;
}

// Looks at direct children only and returns the first match. It never returns null: an absent node
// raises, naming both nodes, so callers use the result without a test.
xmlNode *Filho(xmlNode *pai, const char *nome)
{
    for (xmlNode *no = pai->children; no; no = no->next)
        if (EhElemento(no, nome))
            return no;
    throw Exception(QStringLiteral("Nó: ") + QString::fromUtf8(nome) +
                    QStringLiteral(" não encontrado no nó: ") + NomeNo(pai));
}

QString TextoFilho(xmlNode *pai, const char *nome)
{
    return TextoNo(Filho(pai, nome));
}

// Digits with implied decimals: the text over 100, over divisor once more.
double NumeroFilho(xmlNode *pai, const char *nome, double divisor = 1)
{
    const QString texto = TextoFilho(pai, nome).trimmed();
    // Only the digits 0 to 9 pass, so a sign, point or comma raises instead of being scaled.
    // "1600" gives 16.00; with divisor 1000, "150000" gives 1500 and then 1.5, that is, five
    // implied decimals.
    bool soDigitos = !texto.isEmpty();
    for (QChar c : texto)
        soDigitos = soDigitos && c >= u'0' && c <= u'9';
    double valor = 0;
    if (!soDigitos || !TryStrToFloat(texto, valor))
        throw Exception(QStringLiteral("Valor numérico inválido no nó: ") +
                        QString::fromUtf8(nome) + QStringLiteral(": \"") + texto +
                        QStringLiteral("\""));
    return valor / 100 / divisor;
}

int InteiroFilho(xmlNode *pai, const char *nome)
{
    const QString texto = TextoFilho(pai, nome).trimmed();
    int valor = 0;
    if (!TryStrToInt(texto, valor))
        throw Exception(QStringLiteral("Valor numérico inválido no nó: ") +
                        QString::fromUtf8(nome) + QStringLiteral(": \"") + texto +
                        QStringLiteral("\""));
    return valor;
}

QDate DataFilho(xmlNode *pai, const char *nome)
{
    const QString texto = TextoFilho(pai, nome).trimmed();
    int ano = 0, mes = 0, dia = 0;
    QDate data;
    // Eight characters, year first: "20240315" is 15 March 2024. TryEncodeDate refuses an
    // impossible day such as "20240230".
    if (texto.size() != 8 || !TryStrToInt(texto.mid(0, 4), ano) ||
        !TryStrToInt(texto.mid(4, 2), mes) || !TryStrToInt(texto.mid(6, 2), dia) ||
        !TryEncodeDate(ano, mes, dia, data))
        throw Exception(QStringLiteral("Data inválida no nó: ") + QString::fromUtf8(nome) +
                        QStringLiteral(": \"") + texto + QStringLiteral("\""));
    return data;
}

void LeAdicao(xmlNode *no, TAdicao &adicao, double &valorMercadoriasNota)
{
    adicao.NumeroDI = TextoFilho(no, "numeroDI");
    adicao.NumeroAdicao = TextoFilho(no, "numeroAdicao");
    adicao.BasePisCofins = NumeroFilho(no, "pisCofinsBaseCalculoValor");
    adicao.AliquotaPis = NumeroFilho(no, "pisPasepAliquotaAdValorem");
    adicao.ValorPisRecolher = NumeroFilho(no, "pisPasepAliquotaValorRecolher");
    adicao.AliquotaCofins = NumeroFilho(no, "cofinsAliquotaAdValorem");
    adicao.ValorCofinsRecolher = NumeroFilho(no, "cofinsAliquotaValorRecolher");
    adicao.BaseII = NumeroFilho(no, "iiBaseCalculo");
    adicao.AliquotaII = NumeroFilho(no, "iiAliquotaAdValorem");
    adicao.ValorIIRecolher = NumeroFilho(no, "iiAliquotaValorRecolher");
    adicao.AliquotaIPI = NumeroFilho(no, "ipiAliquotaAdValorem");
    adicao.ValorIPIRecolher = NumeroFilho(no, "ipiAliquotaValorRecolher");

    adicao.ValorMercadorias = 0;
    for (xmlNode *filho = no->children; filho; filho = filho->next) {
        if (!EhElemento(filho, "mercadoria"))
            continue;
        TProduto &produto = *adicao.Produtos.Add();
        // The exchange is read from the addition (no, not filho) and copied into each product. It
        // must be set before ValorUnitarioReais is called below.
        produto.Cotacao.ValorMoeda = NumeroFilho(no, "condicaoVendaValorMoeda");
        produto.Cotacao.ValorReais = NumeroFilho(no, "condicaoVendaValorReais");
        produto.Descricao = TextoFilho(filho, "descricaoMercadoria");
        produto.NumeroItem = InteiroFilho(filho, "numeroSequencialItem");
        produto.Quantidade = NumeroFilho(filho, "quantidade", 1000);
        produto.Unidade = TextoFilho(filho, "unidadeMedida");
        produto.ValorUnitario = NumeroFilho(filho, "valorUnitario", 100000);
        // The unit cost divides by the quantity: a line without one has no cost.
        if (produto.Quantidade == 0)
            throw Exception(QStringLiteral("Quantidade zero no item %1 da adição %2.")
                                .arg(produto.NumeroItem)
                                .arg(adicao.NumeroAdicao));
        // The same unrounded value enters both totals, because CalculaImpostos computes it again
        // in the same way to get the product's shares. 10 units at 6.25 reais add 62.50 to each.
        const double valor = produto.ValorUnitarioReais() * produto.Quantidade;
        adicao.ValorMercadorias += valor;
        valorMercadoriasNota += valor;
    }
}

} // namespace

double TCotacao::Taxa() const
{
    // 15500 reais for 3000 in the sale currency give 5.1667. The 0 avoids the division and makes
    // the product worth 0, which CalculaImpostos turns into a share of 0.
    return ValorMoeda > 0 ? RoundTo(ValorReais / ValorMoeda, -4) : 0;
}

double TProduto::ValorUnitarioReais() const
{
    return RoundTo(Cotacao.Taxa() * ValorUnitario, -10);
}

void TAdicao::CalculaImpostos(double valorMercadorias)
{
    ValorCusto = 0;
    for (int i = 0; i < Produtos.Count(); ++i) {
        TProduto &p = *Produtos.Items(i);
        const double v = p.ValorUnitarioReais() * p.Quantidade;
        // The member ValorMercadorias is the addition's total and the parameter valorMercadorias
        // the declaration's; only the first letter differs. A product worth 300 in an addition of
        // 1000 has sa = 0.3. The test on v avoids a division by zero.
        const double sa = v > 0 ? v / ValorMercadorias : 0;
        p.PisCofins.AliquotaPis = AliquotaPis;
        p.PisCofins.AliquotaCofins = AliquotaCofins;
        const double base = RoundTo(BasePisCofins * sa, -2);
        p.PisCofins.Base = base;
        p.PisCofins.ValorPis = RoundTo(base * AliquotaPis / 100, -2);
        p.PisCofins.ValorCofins = RoundTo(base * AliquotaCofins / 100, -2);
        // The II is charged on the PIS/COFINS base.
        p.ImpostoImportacao.Aliquota = AliquotaII;
        p.ImpostoImportacao.Base = RoundTo(base, -2);
        p.ImpostoImportacao.Valor = RoundTo(p.ImpostoImportacao.Base * AliquotaII / 100, -2);
        p.IPI.Aliquota = AliquotaIPI;
        // The IPI is charged on the base plus the II, so the II is settled first. With sa = 0.3,
        // BasePisCofins 1200, II 16 % and IPI 10 %: base 360.00, II 57.60, IPI 417.60 × 10 % =
        // 41.76.
        p.IPI.Valor = RoundTo((base + p.ImpostoImportacao.Valor) * AliquotaIPI / 100, -2);
        p.ICMS.Aliquota = AliquotaICMS;
        p.ICMS.Valor = RoundTo(ValorICMS * sa, -2);
        p.ValorSiscomex = RoundTo(TaxaSiscomex * sa, -2);
        p.OutrasDespesas = p.PisCofins.ValorPis + p.PisCofins.ValorCofins + p.ValorSiscomex;
        const double sn = v > 0 ? v / valorMercadorias : 0;
        // The unit cost holds the base and the II only: 417.60 over 4 units is 104.40. PIS, COFINS
        // and Siscomex stay in OutrasDespesas.
        p.CustoUnitario =
            p.Quantidade != 0 ? RoundTo((base + p.ImpostoImportacao.Valor) / p.Quantidade, -8) : 0;
        // The broker's ICMS base is spread by the product's share of the whole declaration.
        p.ICMS.Base = BaseICMS > 0 ? RoundTo(BaseICMS * sn, -2)
                                   : p.CustoUnitario * p.Quantidade + p.IPI.Valor +
                                         p.OutrasDespesas + p.ICMS.Valor;
        ValorCusto += p.CustoUnitario * p.Quantidade;
    }
}

// LeInformacaoComplementar compares the trimmed broker name with this text exactly, final full
// stop included. Any difference makes the notes be read in the "ADICAO" format.
const QString TNotaFiscal::CorretoraDemonstrativo =
    QStringLiteral("VALDRAN ASSESSORIA DE IMPORTACAO E EXPORTACAO LTDA.");

TNotaFiscal::TNotaFiscal(QObject *dono) : dono_(dono) {}

void TNotaFiscal::CarregaArquivo(const QString &arquivo)
{
    ValorProdutos = 0;
    ValorMercadorias = 0;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível abrir o arquivo: ") + arquivo);
    const TXmlDocPtr doc = ParseXml(LeArquivoXml(f));

    xmlNode *lista = nullptr;
    for (xmlNode *no = doc->children; no && !lista; no = no->next)
        if (EhElemento(no, "ListaDeclaracoes"))
            lista = no;
    if (!lista)
        throw Exception(QStringLiteral("Nó: \"ListaDeclaracoes\" não encontrado"));
    xmlNode *declaracao = Filho(lista, "declaracaoImportacao");
    DataRegistro = DataFilho(declaracao, "dataRegistro");

    for (xmlNode *no = declaracao->children; no; no = no->next) {
        if (EhElemento(no, "adicao"))
            LeAdicao(no, *Adicoes.Add(), ValorMercadorias);
        else if (EhElemento(no, "informacaoComplementar"))
            LeInformacaoComplementar(TextoNo(no));
    }
}

void TNotaFiscal::CalculaAdicao(TAdicao &adicao)
{
    // Runs first because it resets and refills ValorCusto, which is then added to the
    // declaration's total.
    adicao.CalculaImpostos(ValorMercadorias);
    BaseICMS += adicao.BaseICMS;
    ValorProdutos += adicao.ValorCusto;
}

void TNotaFiscal::LeInformacaoComplementar(const QString &informacao)
{
    QString texto = informacao;
    PesoLiquido = ExtraiValorEntre(texto, "PESO LIQUIDO:", "Kgs");
    PesoBruto = ExtraiValorEntre(texto, "PESO BRUTO..:", "Kgs");
    ValorPisCofins = ExtraiValorEntre(texto, "PIS/COFINS.......................: R$ ",
                                      QStringLiteral("PIS IMPORTAçãO "));
    texto = informacao;
    ValorIPI =
        ExtraiValorEntre(texto, QStringLiteral("I.P.I. IMPORTAçãO RECOLHIDO.................: R$ "),
                         "VALOR BASE PIS");
    ValorICMS = ExtraiValorEntre(texto, "ICMS.....:", "Frete Internacional");
    texto = informacao;
    const QString corretora = ExtraiEntre(texto, "DADOS COMISSARIA: ", "ENDERECO:").trimmed();

    // Each block names its addition; the values go to the additions of that number. A marker
    // missing from a block stops the scan there, so a cut text never loops.
    const bool demonstrativo = corretora == CorretoraDemonstrativo;
    // In the first format the opening block is found by its heading and the later ones by
    // "ADIÇÃO:", so the marker changes after the first block. In the other it stays the same.
    QString marcador =
        demonstrativo ? QStringLiteral("DEMONSTRATIVO DE CALCULOS:") : QStringLiteral("ADICAO");
    qsizetype pos;
    while ((pos = texto.indexOf(marcador)) >= 0) {
        // Cuts up to the marker but not past it: the loop moves on only because the extractions
        // that follow shorten texto.
        texto = texto.mid(pos);
        bool achou = false;
        const QString numero =
            (demonstrativo ? ExtraiEntre(texto, QStringLiteral("ADIÇÃO: "), " - NCM:", &achou)
                           : ExtraiEntre(texto, "ADICAO.............:", "NCM", &achou))
                .trimmed();
        if (!achou)
            break;
        std::vector<TAdicao *> destino;
        for (int i = 0; i < Adicoes.Count(); ++i) {
            TAdicao *adicao = Adicoes.Items(i);
            if (!demonstrativo) {
                if (adicao->NumeroAdicao == numero)
                    destino.push_back(adicao);
                continue;
            }
            int numeroAdicao = 0;
            if (!TryStrToInt(adicao->NumeroAdicao.trimmed(), numeroAdicao))
                throw Exception(QStringLiteral("Número de adição inválido: \"") +
                                adicao->NumeroAdicao + QStringLiteral("\""));
            // Here numbers are compared by value, so "1" in the notes matches "001" in the XML,
            // and a block with an empty number applies to every addition. The other format
            // compares the texts, where "1" and "001" differ.
            if (numero.isEmpty() || numeroAdicao == StrToIntDef(numero, 0))
                destino.push_back(adicao);
        }
        if (destino.empty()) {
            marcador = demonstrativo ? QStringLiteral("ADIÇÃO:") : marcador;
            continue;
        }
        bool completo = true;
        const auto valor = [&](const QString &inicio, const QString &fim) {
            bool ok = false;
            const double v = ExtraiValorEntre(texto, inicio, fim, &ok);
            completo = completo && ok;
            return v;
        };
        // The first format gives no ICMS, so these stay 0 and CalculaImpostos builds each
        // product's ICMS base from its cost, IPI, other expenses and ICMS value.
        double despesas = 0, siscomex = 0, baseICMS = 0, aliquotaICMS = 0, valorICMS = 0;
        if (demonstrativo) {
            despesas = valor("VALOR ADUANEIRO .......R$ ", "I.I.");
            siscomex = valor("TX.SISCOMEX............R$ ", "\n");
        } else {
            despesas = valor("Despesas Aduaneiras:", "Taxa Siscomex");
            siscomex = valor("Taxa Siscomex......:", "Base CAlculo PIS");
            baseICMS = valor("Base CAlculo ICMS..:", "ICMS...............:");
            aliquotaICMS = valor("ICMS...............:", "Red:");
            valorICMS = valor("R$", "CAmbio");
        }
        for (TAdicao *adicao : destino) {
            adicao->DespesasAduaneiras = despesas;
            adicao->TaxaSiscomex = siscomex;
            adicao->BaseICMS = baseICMS;
            adicao->AliquotaICMS = aliquotaICMS;
            adicao->ValorICMS = valorICMS;
            CalculaAdicao(*adicao);
        }
        // The additions of a block with a marker missing have already been calculated with what
        // was found; only the blocks after it are given up.
        if (!completo)
            break;
        marcador = demonstrativo ? QStringLiteral("ADIÇÃO:") : marcador;
    }
}

} // namespace importacao
