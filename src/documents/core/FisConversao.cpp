/*
 * Translates between the text codes of electronic fiscal documents and the program's enums, and
 * also handles Brazilian state codes, schema names and event types. Most typed functions hand a
 * list of code and value pairs, built on first use, to Ler for reading or Escrever for writing, so
 * the order and content of those lists decide the results. Failed readings are reported in
 * different ways: through ok, through a neutral value such as 0 or an empty string, or, for
 * schemas, through an exception. Event types can also be read by document name through a registry
 * kept for the life of the process, which has to be filled by RegistrarConversorTpEventoDFe before
 * ConverteStrParaTpEventoDFe can find a converter.
 */
#include "documents/core/FisConversao.h"

#include "documents/core/FisDFeTabelas.h"
#include "platform/rtl/Exceptions.h"

#include <vector>

using namespace fis_tabelas;

// Reads a code by its position in two parallel lists, ignoring case. With codes "0" and "1" and
// values 5 and 6, the text "1" gives 6 with ok true, while "9" gives 5 with ok false. The result
// alone can't show a failure, so callers have to look at ok.
int ConverteStrParaEnumerado(bool &ok, const QString &s, const QStringList &codigos,
                             const QList<int> &valores)
{
    // Here -1 means "not found", so no listed value may itself be -1: it would be reported as a
    // failure.
    int resultado = -1;
    // Stopping at the shorter list keeps both at() calls in range when the lengths differ.
    const qsizetype n = qMin(codigos.size(), valores.size());
    for (qsizetype i = 0; i < n; ++i) {
        // The loop doesn't stop at a match, so when a code is repeated the last pair wins.
        if (QString::compare(s, codigos.at(i), Qt::CaseInsensitive) == 0)
            resultado = valores.at(i);
    }
    ok = resultado != -1;
    // The first value is the fallback for an unlisted text, which makes the order of the list part
    // of its meaning. Empty lists leave -1.
    if (!ok)
        resultado = valores.isEmpty() ? -1 : valores.first();
    return resultado;
}

// The reverse search: an unlisted value gives an empty string, and there is no ok to report it. If
// a value is listed twice, the code of the last pair is returned.
QString ConverteEnumeradoParaStr(int valor, const QStringList &codigos, const QList<int> &valores)
{
    QString resultado;
    const qsizetype n = qMin(codigos.size(), valores.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (valores.at(i) == valor)
            resultado = codigos.at(i);
    }
    return resultado;
}

// Defines an accessor whose list is built on the first call and then shared by later ones; C++
// makes that initialization happen once even with several threads. Commas in expr have to sit
// inside parentheses, as in ListaDePares(...), because the preprocessor doesn't treat braces as
// grouping and would split the argument.
#define ORV_LISTA(nome, expr)                                                                      \
    static const TListaPares &nome()                                                               \
    {                                                                                              \
        static const TListaPares l = expr;                                                         \
        return l;                                                                                  \
    }

namespace {
ORV_LISTA(ListaTipoAmbiente, ListaDaTabela(kTipoAmbiente))
ORV_LISTA(ListaTipoEmissao, ListaDaTabela(kTipoEmissao))
ORV_LISTA(ListaTipoImpressao, ListaDaTabela(kTipoImpressao))
ORV_LISTA(ListaProcessoEmissao, ListaDaTabela(kProcessoEmissao))
ORV_LISTA(ListaTipoNF, ListaDaTabela(kTpNF))
ORV_LISTA(ListaIndIEDest, ListaDaTabela(kIndIEDest))
ORV_LISTA(ListaIndicadorEx, ListaDaTabela(kIndicadorEx))
ORV_LISTA(ListaOrigemMercadoria, ListaDaTabela(kOrigemMercadoria))
ORV_LISTA(ListaCSOSN, ListaDaTabela(kCSOSNIcms))
ORV_LISTA(ListaCSTPisCofins, ListaDaTabela(kCSTPisCofins))
ORV_LISTA(ListaIndIncentivo, ListaDaTabela(kIndIncentivo))
ORV_LISTA(ListaTpIntegra, ListaDaTabela(kTpIntegra))
ORV_LISTA(ListaModal, ListaDaTabela(kModal))
ORV_LISTA(ListaSituacaoNFe, ListaDaTabela(kSituacaoNFe))
// The code "0" is listed first, so a text that is not listed reads as cRegTrib0.
ORV_LISTA(ListaRegTribISSQN, ListaDePares<TRegTribISSQN>({{"0", TRegTribISSQN::cRegTrib0},
                                                          {"1", TRegTribISSQN::cRegTrib1},
                                                          {"2", TRegTribISSQN::cRegTrib2},
                                                          {"3", TRegTribISSQN::cRegTrib3},
                                                          {"4", TRegTribISSQN::cRegTrib4},
                                                          {"5", TRegTribISSQN::cRegTrib5},
                                                          {"6", TRegTribISSQN::cRegTrib6}}))

// The first 25 members and cst20Part, with the codes of one of the two tables.
TListaPares ListaCSTIcms(const std::array<const char *, 34> &tabela)
{
    TListaPares l;
    // The enum's number is used both as the index into the table and as the stored value, so the
    // table has to follow the order of TCSTIcms.
    for (int i = 0; i <= static_cast<int>(TCSTIcms::cst61); ++i) {
        l.codigos << QString::fromLatin1(tabela[i]);
        l.valores << i;
    }
    // cst20Part lies outside the loop's range and is added by hand. Members in neither place get
    // no pair, so a search by value finds no code for them. Being last, this pair would win over
    // an earlier one with the same code in ConverteStrParaEnumerado.
    const int parte20 = static_cast<int>(TCSTIcms::cst20Part);
    l.codigos << QString::fromLatin1(tabela[parte20]);
    l.valores << parte20;
    return l;
}
// Writing and reading ICMS codes use separate tables, so a change to a code may be needed in both
// to keep the round trip.
ORV_LISTA(ListaCSTIcmsEscrita, ListaCSTIcms(kCSTIcmsEscrita))
ORV_LISTA(ListaCSTIcmsLeitura, ListaCSTIcms(kCSTIcmsLeitura))
} // namespace

// From here on, each pair of functions ties an enum type to its list. The readers set ok and, for
// an unlisted text, still return a usable member, so ok has to be checked before the value is
// relied on.
QString ConverteTipoAmbienteParaStr(TFisTipoAmbiente v)
{
    return Escrever(v, ListaTipoAmbiente());
}
TFisTipoAmbiente ConverteStrParaTipoAmbiente(bool &ok, const QString &s)
{
    return Ler<TFisTipoAmbiente>(ok, s, ListaTipoAmbiente());
}
QString ConverteTipoEmissaoParaStr(TFisTipoEmissao v)
{
    return Escrever(v, ListaTipoEmissao());
}
TFisTipoEmissao ConverteStrParaTipoEmissao(bool &ok, const QString &s)
{
    return Ler<TFisTipoEmissao>(ok, s, ListaTipoEmissao());
}
TFisTipoImpressao ConverteStrParaTipoImpressao(bool &ok, const QString &s)
{
    return Ler<TFisTipoImpressao>(ok, s, ListaTipoImpressao());
}
TFisProcessoEmissao ConverteStrParaProcessoEmissao(bool &ok, const QString &s)
{
    return Ler<TFisProcessoEmissao>(ok, s, ListaProcessoEmissao());
}
QString ConverteTipoNFParaStr(TtpNF v)
{
    return Escrever(v, ListaTipoNF());
}
TtpNF ConverteStrParaTipoNF(bool &ok, const QString &s)
{
    return Ler<TtpNF>(ok, s, ListaTipoNF());
}
TindIEDest ConverteStrParaIndIEDest(bool &ok, const QString &s)
{
    return Ler<TindIEDest>(ok, s, ListaIndIEDest());
}
TIndicadorEx ConverteStrParaIndicadorOpcional(bool &ok, const QString &s)
{
    return Ler<TIndicadorEx>(ok, s, ListaIndicadorEx());
}
QString ConverteOrigemMercadoriaParaStr(TOrigemMercadoria v)
{
    return Escrever(v, ListaOrigemMercadoria());
}
TOrigemMercadoria ConverteStrParaOrigemMercadoria(bool &ok, const QString &s)
{
    return Ler<TOrigemMercadoria>(ok, s, ListaOrigemMercadoria());
}
QString ConverteCSOSNParaStr(TCSOSNIcms v)
{
    return Escrever(v, ListaCSOSN());
}
TCSOSNIcms ConverteStrParaCSOSN(bool &ok, const QString &s)
{
    return Ler<TCSOSNIcms>(ok, s, ListaCSOSN());
}
QString ConverteCSTPISParaStr(TCSTPis v)
{
    return Escrever(v, ListaCSTPisCofins());
}
TCSTPis ConverteStrParaCSTPIS(bool &ok, const QString &s)
{
    return Ler<TCSTPis>(ok, s, ListaCSTPisCofins());
}
// Shares the PIS list, so TCSTCofins has to keep its members in the same order as TCSTPis; a
// member inserted in just one of them would shift the meaning of the codes.
TCSTCofins ConverteStrParaCSTCOFINS(bool &ok, const QString &s)
{
    return Ler<TCSTCofins>(ok, s, ListaCSTPisCofins());
}
// Both "0" and an unlisted text give cRegTrib0; ok tells them apart.
TRegTribISSQN ConverteStrParaRegTribISSQN(bool &ok, const QString &s)
{
    return Ler<TRegTribISSQN>(ok, s, ListaRegTribISSQN());
}
TindIncentivo ConverteStrParaIndIncentivo(bool &ok, const QString &s)
{
    return Ler<TindIncentivo>(ok, s, ListaIndIncentivo());
}
TtpIntegra ConverteStrParaTpIntegra(bool &ok, const QString &s)
{
    return Ler<TtpIntegra>(ok, s, ListaTpIntegra());
}
QString ConverteModalParaStr(TModal v)
{
    return Escrever(v, ListaModal());
}
TModal ConverteStrParaModal(bool &ok, const QString &s)
{
    return Ler<TModal>(ok, s, ListaModal());
}
TcSitNFe ConverteStrParaSituacaoNFe(bool &ok, const QString &s)
{
    return Ler<TcSitNFe>(ok, s, ListaSituacaoNFe());
}
QString ConverteCSTICMSParaStr(TCSTIcms v)
{
    return Escrever(v, ListaCSTIcmsEscrita());
}
TCSTIcms ConverteStrParaCSTICMS(bool &ok, const QString &s)
{
    return Ler<TCSTIcms>(ok, s, ListaCSTIcmsLeitura());
}

// Reduces a CSOSN to the code that stands for its group: 103, 300 and 400 all give "102", and 203
// gives "202". csosnVazio, or a member without a case here, gives an empty string.
QString CSOSNIcmsToGrupo(TCSOSNIcms v)
{
    switch (v) {
    case TCSOSNIcms::csosn101:
        return QStringLiteral("101");
    case TCSOSNIcms::csosn102:
    case TCSOSNIcms::csosn103:
    case TCSOSNIcms::csosn300:
    case TCSOSNIcms::csosn400:
        return QStringLiteral("102");
    case TCSOSNIcms::csosn201:
        return QStringLiteral("201");
    case TCSOSNIcms::csosn202:
    case TCSOSNIcms::csosn203:
        return QStringLiteral("202");
    case TCSOSNIcms::csosn500:
        return QStringLiteral("500");
    case TCSOSNIcms::csosn900:
        return QStringLiteral("900");
    case TCSOSNIcms::csosnVazio:
        break;
    }
    return QString();
}

// Looks up the state by its numeric code, so 35 gives "SP". A code that isn't in the table, such
// as 18, gives an empty string, which ConverteSiglaUFParaCodigo has to allow for.
QString ConverteCodigoUFParaSigla(int codigo)
{
    struct TUF
    {
        const char *sigla;
        int codigo;
    };
    static constexpr TUF estados[] = {
        {"AC", 12}, {"AL", 27}, {"AP", 16}, {"AM", 13}, {"BA", 29}, {"CE", 23}, {"DF", 53},
        {"ES", 32}, {"GO", 52}, {"MA", 21}, {"MT", 51}, {"MS", 50}, {"MG", 31}, {"PA", 15},
        {"PB", 25}, {"PR", 41}, {"PE", 26}, {"PI", 22}, {"RJ", 33}, {"RN", 24}, {"RS", 43},
        {"RO", 11}, {"RR", 14}, {"SC", 42}, {"SP", 35}, {"SE", 28}, {"TO", 17}};
    for (const TUF &uf : estados) {
        if (uf.codigo == codigo)
            return QString::fromLatin1(uf.sigla);
    }
    return QString();
}

// Accepts surrounding spaces and lower case, so " sp " gives 35. An unknown abbreviation gives 0,
// which is no state's code.
int ConverteSiglaUFParaCodigo(const QString &sigla)
{
    const QString procurada = sigla.trimmed().toUpper();
    // Needed for more than speed: the codes between 11 and 53 have gaps that convert to an empty
    // string, so without this test an empty text would match the first gap and return 18.
    if (procurada.size() != 2)
        return 0;
    // The limits are the lowest and highest codes in the table, RO with 11 and DF with 53. A state
    // added outside them would need the limits widened.
    for (int codigo = 11; codigo <= 53; ++codigo)
        if (ConverteCodigoUFParaSigla(codigo) == procurada)
            return codigo;
    return 0;
}

// Finds the schema whose name matches the text, after cutting it at the first underscore and
// adding "sch" where it is missing. For a listed name Abc, "schAbc_v1", "Abc" and "schabc" all
// lead to the same member.
TSchemaDFe ConverteStrParaSchemaDFe(const QString &s)
{
    // The names come from the ORV_SCHEMAS_DFE list, and a name's position is cast to TSchemaDFe
    // below, so list and enum have to share one order.
    static const char *const nomes[] = {
#define ORV_SCHEMA_DFE_NOME(nome) "sch" #nome,
        ORV_SCHEMAS_DFE(ORV_SCHEMA_DFE_NOME)
#undef ORV_SCHEMA_DFE_NOME
    };
    QString texto = s;
    const qsizetype sublinhado = texto.indexOf(QLatin1Char('_'));
    if (sublinhado >= 0)
        texto.truncate(sublinhado);
    if (!texto.startsWith(QLatin1StringView("sch")))
        texto.prepend(QLatin1StringView("sch"));
    // Only ASCII letters are folded.
    auto igualSemCaixaAscii = [](const QString &a, const char *b) {
        const qsizetype n = qsizetype(qstrlen(b));
        // Equal lengths are required first, which also keeps a.at(i) in range in the loop.
        if (a.size() != n)
            return false;
        for (qsizetype i = 0; i < n; ++i) {
            char16_t x = a.at(i).unicode();
            // Going through unsigned char keeps a byte above 127 from being sign-extended where
            // char is signed.
            char16_t y = char16_t(static_cast<unsigned char>(b[i]));
            if (x >= u'A' && x <= u'Z')
                x = char16_t(x + 32);
            if (y >= u'A' && y <= u'Z')
                y = char16_t(y + 32);
            if (x != y)
                return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < std::size(nomes); ++i) {
        if (igualSemCaixaAscii(texto, nomes[i]))
            return static_cast<TSchemaDFe>(i);
    }
    // The message shows the text after cutting and prefixing, which may differ from what the
    // caller passed.
    throw Exception(QStringLiteral("\"%1\" não é um valor TSchemaDFe válido.").arg(texto));
}

QString ConverteTipoEventoParaCodigo(TTipoEventoDFe v)
{
    return Codigo(kTipoEvento, v);
}

// Gives the member's identifier as text, taken from the macro list by position, so that list has
// to follow the enum's order.
QString ConverteTipoEventoParaLiteral(TTipoEventoDFe v)
{
    static const char *const literais[] = {
#define ORV_TIPO_EVENTO_LITERAL(nome, codigo) #nome,
        ORV_TIPOS_EVENTO_DFE(ORV_TIPO_EVENTO_LITERAL)
#undef ORV_TIPO_EVENTO_LITERAL
    };
    // These members give an empty string by choice, even those ConverteStrParaTpEventoNFe can
    // read: "110192" reads as tevInsucessoEntregaNFe, whose literal is empty.
    switch (v) {
    case TTipoEventoDFe::tevComprEntrega:
    case TTipoEventoDFe::tevCancComprEntrega:
    case TTipoEventoDFe::tevInclusaoDFe:
    case TTipoEventoDFe::tevAutorizadoSubstituicao:
    case TTipoEventoDFe::tevAutorizadoAjuste:
    case TTipoEventoDFe::tevLiberacaoPrazoCancelado:
    case TTipoEventoDFe::tevPagamentoOperacao:
    case TTipoEventoDFe::tevConfirmaServMDFe:
    case TTipoEventoDFe::tevAlteracaoPagtoServMDFe:
    case TTipoEventoDFe::tevInsucessoEntregaNFe:
    case TTipoEventoDFe::tevCancInsucessoEntregaNFe:
        return QString();
    default:
        break;
    }
    const std::size_t i = Indice(v);
    // The bound check turns a value beyond the list into an empty string instead of reading past
    // the array.
    return i < std::size(literais) ? QString::fromLatin1(literais[i]) : QString();
}

// Reads an event code with a list of its own, so an event is recognised here only if it has a pair
// below; tevInclusaoDFe, for one, has none. The tevNaoMapeado pair has to stay first, since it is
// the result for an unlisted code.
TTipoEventoDFe ConverteStrParaTpEventoNFe(bool &ok, const QString &s)
{
    static const TListaPares lista = ListaDePares<TTipoEventoDFe>({
        {"-99999", TTipoEventoDFe::tevNaoMapeado},
        {"110110", TTipoEventoDFe::tevCCe},
        {"110111", TTipoEventoDFe::tevCancelamento},
        {"110112", TTipoEventoDFe::tevCancelamentoPorSubstituicao},
        {"110140", TTipoEventoDFe::tevEPECNFe},
        {"111500", TTipoEventoDFe::tevPedProrrog1},
        {"111501", TTipoEventoDFe::tevPedProrrog2},
        {"111502", TTipoEventoDFe::tevCanPedProrrog1},
        {"111503", TTipoEventoDFe::tevCanPedProrrog2},
        {"210200", TTipoEventoDFe::tevManifDestConfirmacao},
        {"210210", TTipoEventoDFe::tevManifDestCiencia},
        {"210220", TTipoEventoDFe::tevManifDestDesconhecimento},
        {"210240", TTipoEventoDFe::tevManifDestOperNaoRealizada},
        {"610600", TTipoEventoDFe::tevRegistroCTe},
        {"610614", TTipoEventoDFe::tevMDFeAutorizadoComCTe},
        {"790700", TTipoEventoDFe::tevAverbacaoExportacao},
        {"990900", TTipoEventoDFe::tevVistoriaSuframa},
        {"990910", TTipoEventoDFe::tevConfInternalizacao},
        {"110180", TTipoEventoDFe::tevComprEntrega},
        {"610554", TTipoEventoDFe::tevRegPasAutMDFeComCte},
        {"610510", TTipoEventoDFe::tevRegPasNfeProMDFe},
        {"610615", TTipoEventoDFe::tevCancelamentoMDFeAutComCTe},
        {"610610", TTipoEventoDFe::tevMDFeAutorizado},
        {"110130", TTipoEventoDFe::tevComprEntregaNFe},
        {"110131", TTipoEventoDFe::tevCancComprEntregaNFe},
        {"110150", TTipoEventoDFe::tevAtorInteressadoNFe},
        {"610130", TTipoEventoDFe::tevComprEntregaCTe},
        {"610131", TTipoEventoDFe::tevCancComprEntregaCTe},
        {"610601", TTipoEventoDFe::tevCTeCancelado},
        {"110192", TTipoEventoDFe::tevInsucessoEntregaNFe},
        {"110193", TTipoEventoDFe::tevCancInsucessoEntregaNFe},
        {"610514", TTipoEventoDFe::tevRegPasNfeProMDFeCte},
        {"610500", TTipoEventoDFe::tevRegistroPassagemNFe},
        {"110750", TTipoEventoDFe::tevConcFinanceira},
        {"110751", TTipoEventoDFe::tevCancConcFinanceira},
        {"510630", TTipoEventoDFe::tevRegistroPassagemMDFe},
        {"110001", TTipoEventoDFe::tevCancGenerico},
        {"112110", TTipoEventoDFe::tevPagIntegLibCredPresAdq},
        {"112120", TTipoEventoDFe::tevImporALCZFM},
        {"112130", TTipoEventoDFe::tevPerecPerdaRouboFurtoTranspContratFornec},
        {"112140", TTipoEventoDFe::tevFornecNaoRealizPagAntec},
        {"211110", TTipoEventoDFe::tevSolicApropCredPres},
        {"211120", TTipoEventoDFe::tevDestItemConsPessoal},
        {"211124", TTipoEventoDFe::tevPerecPerdaRouboFurtoTranspContratAqu},
        {"211128", TTipoEventoDFe::tevAceiteDebitoApuracaoNotaCredito},
        {"211130", TTipoEventoDFe::tevImobilizacaoItem},
        {"211140", TTipoEventoDFe::tevSolicApropCredCombustivel},
        {"211150", TTipoEventoDFe::tevSolicApropCredBensServicos},
        {"212110", TTipoEventoDFe::tevManifPedTransfCredIBSSucessao},
        {"212120", TTipoEventoDFe::tevManifPedTransfCredCBSSucessao},
        {"112150", TTipoEventoDFe::tevAtualizacaoDataPrevisaoEntrega},
    });
    return Ler<TTipoEventoDFe>(ok, s, lista);
}

namespace {
// Keeping the registry inside a function means it exists by the first call, even when a
// registration runs during static initialization of another source file.
std::vector<TStrToTpEventoDFe> &ConversoresTpEvento()
{
    static std::vector<TStrToTpEventoDFe> conversores;
    return conversores;
}
} // namespace

// Adds a converter under the upper-cased document name. The first registration of a name stays: a
// later one, even with another converter, is ignored, so repeating the call does no harm.
void RegistrarConversorTpEventoDFe(TConversorTpEventoDFe conversor, const QString &nomeDFe)
{
    const QString nome = nomeDFe.toUpper();
    auto &conversores = ConversoresTpEvento();
    for (const auto &entrada : conversores) {
        if (entrada.NomeDFe == nome)
            return;
    }
    conversores.push_back({conversor, nome});
}

// Passes the code to the converter registered for the document, ignoring the case of the name.
// With no such converter the result is tevNaoMapeado and ok keeps the value the caller gave it.
TTipoEventoDFe ConverteStrParaTpEventoDFe(bool &ok, const QString &codigo, const QString &nomeDFe)
{
    TTipoEventoDFe resultado = TTipoEventoDFe::tevNaoMapeado;
    const QString nome = nomeDFe.toUpper();
    for (const auto &entrada : ConversoresTpEvento()) {
        // Names are unique in the registry, so at most one converter runs although the loop goes
        // on to the end. An entry with a null converter is skipped.
        if (entrada.NomeDFe == nome && entrada.Conversor)
            resultado = entrada.Conversor(ok, codigo);
    }
    return resultado;
}
