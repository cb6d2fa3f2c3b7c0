/*
 * Imports a month of fiscal-printer data into the database: SPED records C400 to C490 go into the
 * sped_ tables, and a Sintegra file goes through GravaArquivoSintegraECF. Both SPED entry points
 * fix the period with TPeriodoECF::Mes, ask through ConfirmaSubstituicaoSpedECF, which also
 * deletes the rows of an earlier import, and then read text with LeArquivoSpedECF. There
 * TLeitorSpedECF converts the lines in sequence and queues their rows in a batch. Line order
 * matters, because later records take their serial, date and coupon number from the C400, C405 and
 * C460 before them. Period start, period end and serial together identify an import, so they must
 * be computed the same way when writing, finding and deleting.
 */
#include "pos/EventosECF.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/validation/Excecoes.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/PgLink.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TQuery.h"
#include "platform/devices/FiscalPrinterFactory.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/Paths.h"
#include "pos/LoteLinhasECF.h"
#include "pos/SintegraECF.h"
#include "sales/GravacaoPVVarejo.h"

#include <QDir>
#include <QFile>
#include <QVarLengthArray>

#include <array>
#include <initializer_list>
#include <vector>

namespace {

// The records read, in the order a line's type is compared with them.
enum TRegistroSped : int { C400, C405, C410, C420, C425, C460, C470, C490, QtdeRegistrosSped };

// Each record's fields in the order of the line (after the type), as the layout names them, and
// its table's columns in the order of its values (the table's name is "sped_" + the type in lower
// case, each column that name + "_" + the one below). All tables but sped_c400 start with the
// period, the serial, the CFOP and the reduction's date.
struct TDefinicaoSped
{
    // Exactly four characters, because GravaRegistroSped compares it with the four that follow a
    // line's leading bar.
    const char *Tipo;
    const char *Campos;
    const char *Colunas;
};
// Indexed by TRegistroSped, so the rows must keep the enum's order. Colunas pairs by position with
// the values that the record's GravaRegistroSped method passes: moving a name here without moving
// its value stores data in the wrong column. The last column of C470, c460_num_doc, is not a field
// of its line but the coupon number carried over from the last C460.
constexpr std::array<TDefinicaoSped, QtdeRegistrosSped> kRegistrosSped{{
    {"C400", "COD_MOD ECF_MOD ECF_FAB ECF_CX", "cod_mod ecf_mod ecf_fab ecf_cx dti dtf cfop_arq"},
    {"C405", "DT_DOC CRO CRZ NUM_COO_FIN GT_FIN VL_BRT",
     "dti dtf c400_ecf_fab cfop_arq dt_doc cro crz num_coo_fin gt_fin vl_brt"},
    {"C410", "VL_PIS VL_COFINS", "dti dtf c400_ecf_fab cfop_arq c405_dt_doc vl_pis vl_cofins"},
    {"C420", "COD_TOT_PAR VLR_ACUM_TOT NR_TOT DESCR_NR_TOT",
     "dti dtf c400_ecf_fab cfop_arq c405_dt_doc cod_tot_par vlr_acum_tot nr_tot descr_nr_tot"},
    {"C425", "COD_ITEM QTD UNID VL_ITEM VL_PIS VL_COFINS",
     "dti dtf c400_ecf_fab cfop_arq c405_dt_doc cod_item qtd unid vl_item vl_pis vl_cofins"},
    {"C460", "COD_MOD COD_SIT NUM_DOC DT_DOC VL_DOC VL_PIS VL_COFINS CPF_CNPJ NOM_ADQ",
     "dti dtf c400_ecf_fab cfop_arq c405_dt_doc cod_mod cod_sit num_doc dt_doc vl_doc vl_pis "
     "vl_cofins cpf_cnpj nom_adq"},
    {"C470", "COD_ITEM QTD QTD_CANC UNID VL_ITEM CST_ICMS CFOP ALIQ_ICMS VL_PIS VL_COFINS",
     "dti dtf c400_ecf_fab cfop_arq c405_dt_doc cod_item qtd qtd_canc unid vl_item cst_icms cfop "
     "aliq_icms vl_pis vl_cofins c460_num_doc"},
    {"C490", "CST_ICMS CFOP ALIQ_ICMS VL_OPR VL_BC_ICMS VL_ICMS COD_OBS",
     "dti dtf c400_ecf_fab cfop_arq c405_dt_doc cst_icms cfop aliq_icms vl_opr vl_bc_icms "
     "vl_icms cod_obs"},
}};

// The index is used unchecked, so it must be a real record and not QtdeRegistrosSped, which is one
// past the end.
QString TabelaSped(int registro)
{
    return QStringLiteral("sped_") + QString::fromLatin1(kRegistrosSped[registro].Tipo).toLower();
}

// Prefixes each short name with the table's, so "vl_pis" of C410 becomes "sped_c410_vl_pis". The
// order is kept because the insert's parameters are matched to it by position.
QStringList ColunasSped(int registro)
{
    QStringList colunas;
    const QString tabela = TabelaSped(registro);
    for (const QString &c : QString::fromLatin1(kRegistrosSped[registro].Colunas)
                                .split(QLatin1Char(' '), Qt::SkipEmptyParts))
        colunas << tabela + QLatin1Char('_') + c;
    return colunas;
}

// The columns that say which import a row belongs to: period start and end, serial.
QStringList ColunasImportacao(int registro)
{
    const QString t = TabelaSped(registro);
    // sped_c400 holds the serial as its own field, ecf_fab, while the other tables refer to it as
    // c400_ecf_fab, as in sped_c410_c400_ecf_fab.
    const QString serie =
        registro == C400 ? QStringLiteral("_ecf_fab") : QStringLiteral("_c400_ecf_fab");
    return {t + QStringLiteral("_dti"), t + QStringLiteral("_dtf"), t + serie};
}

// The insert of a record, every column named, parameters numbered for libpq.
struct TInsercaoSped
{
    QByteArray Texto;
    QStringList Colunas;
};

// Builds the statements on the first call and returns the same array afterwards, so a row costs no
// text building. C410, with seven columns, gets the parameters $1 to $7. The number of values
// given to TLeitorSpedECF::Adiciona has to equal the size of Colunas.
const std::array<TInsercaoSped, QtdeRegistrosSped> &InsercoesSped()
{
    static const std::array<TInsercaoSped, QtdeRegistrosSped> insercoes = [] {
        std::array<TInsercaoSped, QtdeRegistrosSped> r;
        for (int i = 0; i < QtdeRegistrosSped; ++i) {
            r[i].Colunas = ColunasSped(i);
            QStringList parametros;
            for (int p = 1; p <= r[i].Colunas.size(); ++p)
                parametros << QStringLiteral("$") + QString::number(p);
            r[i].Texto = (QStringLiteral("insert into ") + TabelaSped(i) + QStringLiteral(" (") +
                          r[i].Colunas.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                          parametros.join(QStringLiteral(", ")) + QLatin1Char(')'))
                             .toUtf8();
        }
        return r;
    }();
    return insercoes;
}

// A date written ddmmyyyy.
QDate DataSped(const QString &campo, const QString &texto)
{
    // "31012024" splits into day 31, month 01 and year 2024. The digits are checked first because
    // toInt would also accept a sign or surrounding spaces; TryEncodeDate then rejects dates that
    // do not exist, such as 31022024.
    QDate data;
    bool digitos = texto.size() == 8;
    for (const QChar c : texto)
        digitos = digitos && c.isDigit();
    if (!digitos ||
        !TryEncodeDate(texto.mid(4).toInt(), texto.mid(2, 2).toInt(), texto.left(2).toInt(), data))
        RecusaCampoECF(campo, texto, "não é uma data (ddmmaaaa)");
    return data;
}

// The fields of one line, taken from the front (ProximoCampoSped) and converted as the record
// asks: strictly (a text that is not a number, an empty one included, is refused naming the
// field) or with 0 for such a text.
class TCamposSped
{
public:
    // Keeps a view of the line and not a copy, so the text must outlive this object. The fields
    // can only be read forward and once, in the order of Campos.
    TCamposSped(QStringView linha, int registro)
        : resto_(linha)
        , nomes_(QString::fromLatin1(kRegistrosSped[registro].Campos).split(QLatin1Char(' ')))
    {
        // For "|C405|05012024|..." this removes "C405" and leaves the view at the bar before the
        // date. campo_ stays 0, as the type is not among the names in Campos.
        ProximoCampoSped(resto_); // the record's type
    }

    // The other readers all take their field through here, so campo_ moves once per field even
    // when the value is then refused. Reading past the end of the line gives an empty text, which
    // the strict readers refuse and the tolerant ones turn into 0.
    QString Texto()
    {
        ++campo_;
        return ProximoCampoSped(resto_).toString();
    }
    Variant Inteiro()
    {
        const QString t = Texto();
        int v = 0;
        if (!TryStrToInt(t, v))
            RecusaCampoECF(Nome(), t, "não é um número inteiro");
        return v;
    }
    Variant InteiroOuZero() { return StrToIntDef(Texto(), 0); }
    Variant Real()
    {
        const QString t = Texto();
        double v = 0;
        if (!TryStrToFloat(t, v))
            RecusaCampoECF(Nome(), t, "não é um número");
        return v;
    }
    Variant RealOuZero() { return StrToFloatDef(Texto(), 0); }
    QDate Data()
    {
        const QString t = Texto();
        return DataSped(Nome(), t);
    }
    // A date, or NULL for an empty field.
    Variant DataOuNula()
    {
        // Only an empty field becomes NULL: a text that is present but malformed is still refused
        // by DataSped.
        const QString t = Texto();
        return t.isEmpty() ? Variant::Null() : Variant(DataSped(Nome(), t));
    }

private:
    // campo_ already counts the field just read, so after the first one it is 1 and the name is at
    // index 0. value() returns an empty name when the index is outside the list.
    QString Nome() const { return nomes_.value(campo_ - 1); }

    QStringView resto_;
    QStringList nomes_;
    int campo_ = 0;
};

// Matches fourteen zeros, the length of a CNPJ, or eleven, the length of a CPF. An empty text or
// zeros of another length do not match.
bool DocumentoZerado(const QString &cpfCnpj)
{
    return cpfCnpj == QLatin1String("00000000000000") || cpfCnpj == QLatin1String("00000000000");
}

// One file's reading: the run it belongs to, the reading context that carries over from line
// to line (the serial of the last C400, the date of the last C405, the coupon number of the
// last C460) and the batch its rows go out in. A failure names the line and its record.
class TLeitorSpedECF
{
public:
    // The run is held by reference, so it must live until Le returns. LeArquivoSpedECF meets this
    // by creating the reader and calling Le within one expression.
    TLeitorSpedECF(const TExecucaoSpedECF &execucao, TDatabase &banco)
        : execucao_(execucao), lote_(banco)
    {
    }

    // Every line of the text; raises on the first line that cannot be converted or written.
    void Le(QStringView texto)
    {
        ParaCadaLinhaECF(texto, [this](QStringView linha) {
            // Counted before the record type is examined, so lines of records that are not
            // imported also advance the number and a refusal points to the line's place in the
            // text.
            ++numeroLinha_;
            GravaRegistroSped(linha);
        });
        // EnviaSeCheio sends rows only once the batch has filled, so the remainder after the last
        // line has to go out here.
        lote_.Envia();
    }

private:
    using TValores = std::initializer_list<Variant>;

    [[noreturn]] void Recusa(int linha, int registro, const QString &motivo) const
    {
        RecusaLinhaECF(linha, QLatin1String(kRegistrosSped[registro].Tipo), motivo);
    }

    void GravaRegistroSped(QStringView linha)
    {
        // Position 0 is the leading bar, so "|C460|..." gives "C460". A line too short for a type
        // yields a shorter view that equals none of them and is passed over.
        const QStringView tipo = linha.mid(1, 4);
        int registro = 0;
        while (registro < QtdeRegistrosSped && tipo != QLatin1String(kRegistrosSped[registro].Tipo))
            ++registro;
        // The file may hold records beyond the ones in the table; they are skipped without an
        // error.
        if (registro == QtdeRegistrosSped)
            return;
        TCamposSped campos(linha, registro);
        // Conversion errors know only the field, so they are raised again through Recusa with the
        // line and record added. EAbort goes through untouched, because it ends the operation
        // silently and must not become an error message.
        try {
            switch (registro) {
            case C400:
                GravaRegistroSpedC400(campos);
                break;
            case C405:
                GravaRegistroSpedC405(campos);
                break;
            case C410:
                GravaRegistroSpedC410(campos);
                break;
            case C420:
                GravaRegistroSpedC420(campos);
                break;
            case C425:
                GravaRegistroSpedC425(campos);
                break;
            case C460:
                GravaRegistroSpedC460(campos);
                break;
            case C470:
                GravaRegistroSpedC470(campos);
                break;
            default:
                GravaRegistroSpedC490(campos);
                break;
            }
        } catch (const EAbort &) {
            throw;
        } catch (const Exception &e) {
            Recusa(numeroLinha_, registro, e.Message());
        }
        // Outside the try on purpose of the error text: sending covers rows of earlier lines too,
        // so a failure here must not be attributed to the current line. The batch was given each
        // row's own line number.
        lote_.EnviaSeCheio();
    }

    // serie_ is replaced here and marks every row that follows until the next C400. The period and
    // CFOP come last in this table instead of leading, so it uses the Insere overload that adds
    // nothing in front.
    void GravaRegistroSpedC400(TCamposSped &c)
    {
        const QString codMod = c.Texto();
        const QString ecfMod = c.Texto();
        serie_ = c.Texto();
        const QString ecfCx = c.Texto();
        Insere(C400, {codMod, ecfMod, serie_, ecfCx, execucao_.Periodo.Inicio,
                      execucao_.Periodo.Fim, execucao_.Cfop});
    }

    void GravaRegistroSpedC405(TCamposSped &c)
    {
        // Must be set before Insere, which writes it as the fifth leading value. That is why
        // dt_doc is not repeated among the record's own values, although it is a field of this
        // line.
        documento_ = c.Data();
        // The readers consume the line as they run, so their order matters. A braced list is
        // evaluated from left to right; passing the same calls as ordinary function arguments
        // would leave the order open.
        Insere(C405, execucao_.Cfop, {c.Inteiro(), c.Inteiro(), c.Inteiro(), c.Real(), c.Real()});
    }

    void GravaRegistroSpedC410(TCamposSped &c)
    {
        Insere(C410, execucao_.Cfop, {c.Real(), c.Real()});
    }

    void GravaRegistroSpedC420(TCamposSped &c)
    {
        // NR_TOT may be empty or not numeric and is then stored as 0, while an accumulated value
        // that is not a number stops the import.
        Insere(C420, execucao_.Cfop, {c.Texto(), c.Real(), c.InteiroOuZero(), c.Texto()});
    }

    void GravaRegistroSpedC425(TCamposSped &c)
    {
        Insere(C425, execucao_.Cfop,
               {c.Texto(), c.Real(), c.Texto(), c.Real(), c.Real(), c.Real()});
    }

    void GravaRegistroSpedC460(TCamposSped &c)
    {
        const QString codMod = c.Texto();
        const QString codSit = c.Texto();
        // Kept as text although the row stores a number. A coupon written "12A" is stored as 0
        // here, but the items after it are refused, because C470 converts this same text strictly.
        cupom_ = c.Texto();
        const Variant numero = StrToIntDef(cupom_, 0);
        const Variant data = c.DataOuNula();
        const Variant valor = c.RealOuZero();
        const Variant pis = c.RealOuZero();
        const Variant cofins = c.RealOuZero();
        QString cpfCnpj = c.Texto();
        // In a file chosen by the user, an all-zero document means no buyer was identified, so it
        // is stored empty. In an import from the printer the field is stored as read.
        if (execucao_.Origem == TOrigemSpedECF::Arquivo && DocumentoZerado(cpfCnpj))
            cpfCnpj.clear();
        Insere(C460, execucao_.Cfop,
               {codMod, codSit, numero, data, valor, pis, cofins, cpfCnpj, c.Texto()});
    }

    void GravaRegistroSpedC470(TCamposSped &c)
    {
        const QString item = c.Texto();
        const Variant qtde = c.RealOuZero();
        const Variant cancelada = c.RealOuZero();
        const QString unidade = c.Texto();
        const Variant valor = c.Real();
        const QString cst = c.Texto();
        const Variant cfop = c.Inteiro();
        const Variant aliquota = c.Real();
        const Variant pis = c.Real();
        const Variant cofins = c.Real();
        // The item's line does not name its coupon; the link is the last C460. Without a usable
        // number the row could not be tied to a coupon, so the import stops, with one message for
        // a missing number and another for one that is not an integer.
        int cupom = 0;
        if (!TryStrToInt(cupom_, cupom))
            throw Exception(cupom_.isEmpty()
                                ? QStringLiteral("não há um registro C460 antes do item (o "
                                                 "número do cupom).")
                                : QStringLiteral("o número do cupom do registro C460 antes do "
                                                 "item (\"%1\") não é um número inteiro.")
                                      .arg(cupom_));
        Insere(C470, CfopDaLinha(cfop),
               {item, qtde, cancelada, unidade, valor, cst, cfop, aliquota, pis, cofins, cupom});
    }

    void GravaRegistroSpedC490(TCamposSped &c)
    {
        const QString cst = c.Texto();
        const Variant cfop = c.Inteiro();
        Insere(C490, CfopDaLinha(cfop),
               {cst, cfop, c.Real(), c.Real(), c.Real(), c.Real(), c.Texto()});
    }

    // A file chosen by the user keeps the CFOP of its C470 and C490 lines.
    QString CfopDaLinha(const Variant &cfop) const
    {
        // The printer's file was generated for a single CFOP, so its rows all carry that one. In a
        // user's file, an item line with CFOP 5102 is stored under 5102 even when the run's CFOP
        // is another; the remaining records still take the run's.
        return execucao_.Origem == TOrigemSpedECF::Arquivo ? cfop.AsString() : execucao_.Cfop;
    }

    // A row after the five columns every table but sped_c400 starts with.
    void Insere(TRegistroSped registro, const QString &cfop, TValores proprios)
    {
        // The longest row is C470, with 5 leading and 11 own values: its 16 fit in the 20 places
        // without a heap allocation. Until a C405 has been read the date is invalid and goes in as
        // NULL.
        QVarLengthArray<Variant, 20> valores{
            execucao_.Periodo.Inicio, execucao_.Periodo.Fim, serie_, cfop,
            documento_.isValid() ? Variant(documento_) : Variant::Null()};
        valores.append(proprios.begin(), qsizetype(proprios.size()));
        Adiciona(registro, valores.constData(), valores.size());
    }

    void Insere(TRegistroSped registro, TValores valores)
    {
        Adiciona(registro, valores.begin(), qsizetype(valores.size()));
    }

    // The line number and record type travel with the row because it may be sent much later, when
    // the reader has already moved on to other lines.
    void Adiciona(TRegistroSped registro, const Variant *valores, qsizetype quantos)
    {
        const TInsercaoSped &insercao = InsercoesSped()[registro];
        lote_.Adiciona(insercao.Texto, insercao.Colunas, valores, quantos, numeroLinha_,
                       QLatin1String(kRegistrosSped[registro].Tipo));
    }

    const TExecucaoSpedECF &execucao_;
    TLoteLinhasECF lote_;
    int numeroLinha_ = 0;
    QString serie_;
    QDate documento_;
    QString cupom_;
};

// January is at index 0. The names become part of file names, so "marco" is written in plain
// ASCII.
const char *const kNomesMeses[] = {"janeiro",  "fevereiro", "marco",    "abril",
                                   "maio",     "junho",     "julho",    "agosto",
                                   "setembro", "outubro",   "novembro", "dezembro"};

QString DataBR(const QDateTime &data)
{
    return data.toString(QStringLiteral("dd/MM/yyyy"));
}

// Any answer other than yes counts as a refusal.
bool Sim(const QString &pergunta)
{
    return MostraMensagem(pergunta, MENS_CONFIRMACAO) == mrYes;
}

} // namespace

// For February 2024 this gives 01/02/2024 00:00 to 29/02/2024 23:59:59.999: the 29 days of the
// month less one are added to the first. Both ends are stored in the sped_ rows and compared for
// equality later, so changing how the end is built would make earlier imports impossible to find
// or replace.
TPeriodoECF TPeriodoECF::Mes(int mes, int ano)
{
    if (mes < 1 || mes > 12 || ano < 1900 || ano > 9999)
        throw Exception(QStringLiteral("Mês ou ano inválido para a importação dos dados da "
                                       "Impressora Fiscal: %1/%2.")
                            .arg(mes, 2, 10, QLatin1Char('0'))
                            .arg(ano));
    const QDate inicio(ano, mes, 1);
    return {MakeDateTime(inicio),
            MakeDateTime(inicio.addDays(inicio.daysInMonth() - 1), QTime(23, 59, 59, 999))};
}

// Expects the view to start at a bar: drops it, returns the text up to the next bar and leaves the
// view standing on that one. "|C410|10|0|" returns "C410" and leaves "|10|0|". Two bars in a row
// give an empty field. With no further bar the result is empty as well, so a field counts only
// when a bar closes it.
QStringView ProximoCampoSped(QStringView &linha)
{
    linha = linha.mid(1);
    const qsizetype fim = linha.indexOf(QLatin1Char('|'));
    if (fim < 0)
        return {};
    const QStringView campo = linha.first(fim);
    linha = linha.sliced(fim);
    return campo;
}

QString ProximoCampoSped(QString &linha)
{
    QStringView resto(linha);
    // Copied into its own string before linha is assigned, since the view it comes from points
    // into linha's text.
    const QString campo = ProximoCampoSped(resto).toString();
    linha = resto.toString();
    return campo;
}

QString NomeMesArquivoECF(int mes)
{
    return mes >= 1 && mes <= 12 ? QString::fromLatin1(kNomesMeses[mes - 1]) : QString();
}

// Gives, for example, "2024_marco_5102.txt" in the "arquivos" folder under the program's, which is
// created when missing. Having the CFOP in the name keeps the files of one month's import apart.
QString ArquivoSpedECF(int mes, int ano, const QString &cfop)
{
    const QString pasta = QDir(ProgramFolder()).filePath(QStringLiteral("arquivos"));
    QDir().mkpath(pasta);
    return QDir(pasta).filePath(QString::number(ano) + QLatin1Char('_') + NomeMesArquivoECF(mes) +
                                QLatin1Char('_') + cfop + QStringLiteral(".txt"));
}

QString TextoArquivoInexistenteECF(const QString &arquivo)
{
    return QStringLiteral("O arquivo :\"") + QDir::toNativeSeparators(arquivo) +
           QStringLiteral("\" não existe.\r\nVerifique se o arquivo foi gerado corretamente e "
                          "tente novamente.");
}

// Returns each CFOP once, in ascending order, and an empty list when the month has no matching
// coupon items. The upper limit is the day after the period's last and is excluded: for January
// the range is from 1 January up to, but not including, 1 February, so the whole of the 31st
// counts whatever the time.
QList<int> CFOPsCuponsMes(const TPeriodoECF &periodo)
{
    // The registration day between the period's first and last day: a range on the column.
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select distinct nfi.nficfopcod from nfi join nf on nf.nfcod = "
                       "nfi.nfinfcod join opnf on opnf.opnfcod = nf.nfopnfcod where "
                       "nf.nfempparcod = :0 and opnf.opnfesp = 'CF' and opnf.opnfsta in ('GC', "
                       "'C') and opnf.opnftopnfcod <> 'AJ' and nf.nfcadhorario >= :1 and "
                       "nf.nfcadhorario < :2 and nfi.nficfopcod is not null order by 1"),
        VarArrayOf({Sessao.CodigoEmpresa, periodo.Inicio.date(), periodo.Fim.date().addDays(1)}));
    QList<int> cfops;
    for (; !q->Eof(); q->Next())
        cfops << q->Fields(0).AsInteger();
    return cfops;
}

// The lowest CFOP of the month, or 0 when there is none; callers have to test for it.
int RetornaCFOPCuponsMes(const TPeriodoECF &periodo)
{
    const QList<int> cfops = CFOPsCuponsMes(periodo);
    return cfops.isEmpty() ? 0 : cfops.first();
}

// True means that the reading may go on, and by then the rows of an earlier import have been
// deleted. A caller must therefore make its other checks before calling this. With no earlier
// import only the first question is asked.
bool ConfirmaSubstituicaoSpedECF(const TPeriodoECF &periodo, const QString &serie)
{
    if (!Sim(QStringLiteral("Deseja prosseguir com a importação dos dados da Impressora Fiscal?")))
        return false;
    // The same three values serve the search and the deletes. They are compared for equality, so
    // rows are found only under the exact bounds that TPeriodoECF::Mes produces.
    const Variant importacao = VarArrayOf({periodo.Inicio, periodo.Fim, serie});
    const QStringList c400 = ColunasImportacao(C400);
    if (!ExisteRegistroSQL(QStringLiteral("select 1 from sped_c400 where %1 = :0 and %2 = :1 and "
                                          "%3 = :2 limit 1")
                               .arg(c400[0], c400[1], c400[2]),
                           importacao))
        return true;
    if (!Sim(QStringLiteral("Já existem dados referentes ao período de: ") +
             DataBR(periodo.Inicio) + QStringLiteral(" até ") + DataBR(periodo.Fim) +
             QStringLiteral("\r\nTem certeza que deseja sobrescrevê-los?")))
        return false;
    // One delete per record type, C400 to C490, gathered and executed together. A type added to
    // the enum is covered by the loop without a change here.
    TCommandBatch exclusao(dbvux());
    for (int registro = 0; registro < QtdeRegistrosSped; ++registro) {
        const QStringList c = ColunasImportacao(registro);
        exclusao.Add(QStringLiteral("delete from %1 where %2 = :0 and %3 = :1 and %4 = :2")
                         .arg(TabelaSped(registro), c[0], c[1], c[2]),
                     importacao);
    }
    exclusao.Execute();
    return true;
}

// Returns false after showing the error itself, so callers must not report it again. An EAbort is
// passed on, which ends the caller's work too.
bool LeArquivoSpedECF(const QString &arquivo, const TExecucaoSpedECF &execucao)
{
    try {
        QFile entrada(arquivo);
        if (!entrada.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2")
                                .arg(QDir::toNativeSeparators(arquivo), entrada.errorString()));
        const QString texto = FromWindows1252(entrada.readAll());
        // The savepoint is confirmed only after the whole text has been read and its last batch
        // sent. Any exception leaves this block before Confirmar, so a file is not kept half
        // imported.
        TEscopoSavepoint bloco;
        TLeitorSpedECF(execucao, dbvux()).Le(texto);
        bloco.Confirmar();
        return true;
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        MostraMensagem(
            QStringLiteral("Erro ao escrever dados da impressora na Base de Dados.\r\n") +
                TextoExcecao(e),
            MENS_ADVERTENCIA);
        return false;
    }
}

void GeraArquivoSpedECF(FiscalPrinter &ecf, const TPeriodoECF &periodo, const QString &cfop,
                        const QString &arquivo)
{
    // A file left by an earlier run has the same name. Removing it first ensures that the caller's
    // existence check can only find one that the printer has just generated.
    QFile::remove(arquivo);
    if (!TrataRetornoBematech(ecf.ArquivoMFD(periodo.Inicio.date(), periodo.Fim.date(), arquivo,
                                             FinalidadeArquivoMFD::Sped, cfop))) {
        MostraMensagem(QStringLiteral("Ocorreu um erro na Geração arquivo SPED ECF."),
                       MENS_ADVERTENCIA);
        // The user has already been told, so the import ends without a second message, and the
        // files of the remaining CFOPs are not requested.
        Abort();
    }
}

void ImportarSpedECF(int mes, int ano)
{
    const TPeriodoECF periodo = TPeriodoECF::Mes(mes, ano);
    FiscalPrinter &ecf = WorkstationFiscalPrinter();
    QString serie;
    // The port is opened only when it is not open yet. The serial is read before anything else
    // because it is part of the key that the confirmation searches and deletes by.
    if (!TrataRetornoBematech(ecf.PortaAberta() ? RetornoECF::Ok : ecf.AbrePorta()) ||
        !LeNumeroSerieECF(ecf, serie))
        return;
    const QList<int> cfops = CFOPsCuponsMes(periodo);
    bool lidos = true;
    // The confirmation stands outside the loop because the files of all CFOPs share the same
    // period and serial: deleting inside it would remove the rows that the previous file had just
    // added.
    if (!cfops.isEmpty() && ConfirmaSubstituicaoSpedECF(periodo, serie)) {
        for (const int codigo : cfops) {
            const QString cfop = QString::number(codigo);
            const QString arquivo = ArquivoSpedECF(mes, ano, cfop);
            GeraArquivoSpedECF(ecf, periodo, cfop, arquivo);
            if (!QFile::exists(arquivo)) {
                MostraMensagem(QStringLiteral("O arquivo :\"") + QDir::toNativeSeparators(arquivo) +
                                   QStringLiteral("\" não existe, provavelmente ocorreu um erro "
                                                  "na comunicação com a impressora.\r\nVerifique "
                                                  "se ela está conectada/ligada e tente "
                                                  "novamente."),
                               MENS_ADVERTENCIA);
                return;
            }
            // A file that fails does not stop the others; it only withholds the success message at
            // the end.
            if (!LeArquivoSpedECF(arquivo, {periodo, cfop, TOrigemSpedECF::Impressora}))
                lidos = false;
        }
    }
    if (lidos)
        MostraMensagem(QStringLiteral("Importação de dados concluída com sucesso."),
                       MENS_INFORMACAO);
}

void ImportarArquivoSpedECF(int mes, int ano, const QString &arquivo, const QString &serie)
{
    const TPeriodoECF periodo = TPeriodoECF::Mes(mes, ano);
    // The month's lowest CFOP stands for the whole file, except for the C470 and C490 lines, which
    // keep their own.
    const int cfop = RetornaCFOPCuponsMes(periodo);
    // What would stop the reading is told before the questions, so that confirming the
    // overwrite never deletes the month's rows for nothing.
    if (cfop < 1) {
        MostraMensagem(QStringLiteral("Não foi possível encontrar o CFOP para o mês selecionado"),
                       MENS_ADVERTENCIA);
        return;
    }
    if (!QFile::exists(arquivo)) {
        MostraMensagem(TextoArquivoInexistenteECF(arquivo), MENS_ADVERTENCIA);
        return;
    }
    if (!ConfirmaSubstituicaoSpedECF(periodo, serie))
        return;
    if (LeArquivoSpedECF(arquivo, {periodo, QString::number(cfop), TOrigemSpedECF::Arquivo}))
        MostraMensagem(QStringLiteral("Arquivo importado com sucesso."), MENS_INFORMACAO);
}

// Unlike the SPED confirmation this deletes nothing. It hands back the id of the earlier file in
// substituida, for GravaArquivoSintegraECF to receive together with the new one; 0 means there is
// nothing to replace.
bool ConfirmaSubstituicaoSintegraECF(const TPeriodoECF &periodo, const QString &serie,
                                     int &substituida)
{
    substituida = 0;
    if (!Sim(QStringLiteral("Deseja prosseguir com a importação dos dados da Impressora Fiscal?")))
        return false;
    // Looks for any day of the month with this serial and takes the file of the lowest sint60m_id.
    // Both serials are trimmed, so padding in the column or in the argument does not hide an
    // earlier import.
    const int anterior =
        RetornaValorSQL(QStringLiteral("select sint60m_arqid from sint60m where sint60m_dtemi "
                                       "between :0 and :1 and btrim(sint60m_numserie) = "
                                       "btrim(:2) order by sint60m_id limit 1"),
                        VarArrayOf({periodo.Inicio.date(), periodo.Fim.date(), serie}))
            .AsInteger();
    if (anterior <= 0)
        return true;
    if (!Sim(QStringLiteral("Já existem dados referentes ao período de: ") +
             DataBR(periodo.Inicio) + QStringLiteral(" até ") + DataBR(periodo.Fim) +
             QStringLiteral("\r\nTem certeza que deseja sobrescrevê-los?")))
        return false;
    substituida = anterior;
    return true;
}

// Shows the error as it comes and returns false, so that the caller gives its success message only
// on true.
bool LeArquivoSintegraECF(const QString &arquivo, int substituida)
{
    try {
        GravaArquivoSintegraECF(arquivo, substituida);
        return true;
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return false;
    }
}

void ImportarArquivoSintegraECF(int mes, int ano, const QString &arquivo, const QString &serie)
{
    const TPeriodoECF periodo = TPeriodoECF::Mes(mes, ano);
    // A missing file is told before the questions, so that confirming the overwrite never
    // loses the month's rows for nothing.
    if (!QFile::exists(arquivo)) {
        MostraMensagem(TextoArquivoInexistenteECF(arquivo), MENS_ADVERTENCIA);
        return;
    }
    int substituida = 0;
    if (!ConfirmaSubstituicaoSintegraECF(periodo, serie, substituida))
        return;
    if (LeArquivoSintegraECF(arquivo, substituida))
        MostraMensagem(QStringLiteral("Arquivo importado com sucesso."), MENS_INFORMACAO);
}

// Keeps the first 15 characters; a shorter text is returned unchanged.
QString DescricaoFormaPagamentoECF(const QString &texto)
{
    return texto.left(15);
}
