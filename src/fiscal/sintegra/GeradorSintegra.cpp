/*
 * Writes the Sintegra text file of one company and period, record type by record type, in lines of
 * 126 positions. GeraArquivoSintegra wraps the run with the wait window, the saving of settings
 * and the messages; GeraArquivo validates the settings, opens the file and calls the record
 * methods in order. Record 10 also fixes the company's CNPJ and state, which later records compare
 * with. Records 50, 53 and 54 read notes and items through TLeituraNotasSintegra, which walks two
 * statements with matching order side by side. The line counters filled on the way are totalled by
 * record 90, so it has to come last.
 */
#include "fiscal/sintegra/GeradorSintegra.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "fiscal/arquivos/ArquivoFiscal.h"
#include "fiscal/arquivos/ConfiguracaoFiscal.h"
#include "fiscal/arquivos/GruposDocumento.h"
#include "fiscal/arquivos/LinhaFiscal.h"
#include "fiscal/sintegra/ValidadorSintegra.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/MathUtils.h"
#include "registrations/RegistroEmEdicao.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <vector>

// One row of a record type's note statement.
struct TNotaSintegra
{
    // Key that ties the items to the note: the reader compares it with nfinfcod.
    int Codigo = 0;
    QString Serie;
    // Held in full; the lines carry its last six digits.
    int Numero = 0;
    QDateTime Data; // entries: nfcadhorario; exits: the configured column
    // Total of the note, used to decide whether it fits nature 0 (OperacaoAtendeNatureza).
    double ValorICMSST = 0;
    QString CNPJCPF;
    QString UFParceiro; // the party's own municipality's state
    QString UFEntrega;  // a client's delivery state, else the party's own
    // "EX" becomes situation 'S' in the lines; another status becomes 'N'.
    QString Status;
    // Set once by the reader from its direction, not read from the row.
    bool Saida = false;
    // Two values matter in the note fields: "AC" forces the delivery state and "DC" marks an entry
    // as own issue.
    QString TipoOperacao;
    // "E" replaces the party's state with "EX".
    QString Origem;
    // True when the party has a row in cli, whatever the direction of the note.
    bool Cliente = false;
    // This and the next are the two candidates from which InscricaoNotaSintegra has one chosen.
    QString InscricaoEntrega;
    QString InscricaoCadastro;
};

namespace {

// Selects the columns, filters and ordering in SqlNotasSintegra. Records 50 and 53 are written per
// group of items, record 54 per item.
enum class TRegistroNotasSintegra { R50, R53, R54 };

// Common "from" part of the note and the item statements. Sharing it keeps both on the same set of
// notes, which the side-by-side walk relies on. The left joins keep notes whose party has no
// municipality or no cli row.
const QString &SqlOrigemNotasSintegra()
{
    // A client without a delivery municipality, and any other party, is taken at its own
    // municipality; a party without one keeps its notes (state blank).
    static const QString origem = QStringLiteral(
        " from nf join opnf on opnf.opnfcod = nf.nfopnfcod join par on par.parcod = nf.nfparcod"
        " left join mun on mun.muncod = par.parmuncod"
        " left join cli on cli.cliparcod = nf.nfparcod"
        " left join mun ment on ment.muncod = coalesce(cli.climuncodent, par.parmuncod)");
    return origem;
}

// The note statement (itens false) or its items' statement of a record type and direction,
// ordered alike. `data` is the column that dates the notes ("nf." + name, from our list).
QString SqlNotasSintegra(TRegistroNotasSintegra registro, bool saida, const QString &data,
                         bool desfazimento, bool itens)
{
    // The text is built in the same sequence for both variants: columns, origin, filters, order. A
    // filter that removes notes has to go into both, or the items of a removed note would stand in
    // the way of the next one's.
    QString sql;
    // The note columns do not depend on the record type. The dating column is renamed to
    // nfcadhorario, so the reader finds the date under one name whichever column was configured.
    if (!itens) {
        sql = QStringLiteral("select nf.nfcod, nf.nfserie, nf.nfnum, ") + data +
              QStringLiteral(
                  " as nfcadhorario, nf.nfvlicmsst, par.parcnpjcpf, mun.munufsigla, "
                  "ment.munufsigla as munufsiglaent, nf.nfsta, opnf.opnftopnfcod, "
                  "opnf.opnforigem, case when cli.cliparcod is null then 'N' else 'S' end as "
                  "cliente, cli.cli_ie_ent, par.parierg");
    } else if (registro == TRegistroNotasSintegra::R50) {
        sql = QStringLiteral(
            "select nfi.nfinfcod, nfi.nficfopcod, nfi.nfivl, nfi.nfivlipi, nfi.nfibcicms, "
            "nfi.nfivlicms, nfi.nfivlisento, nfi.nfivldesprat, nfi.nfivldespnrat, nfi.nfivldesc, "
            "nfi.nfivlicmsst, nfi.nfivloutros, nfi.nfialiqicms, nfi.nfivlfrete, nfi.nfivlseguro");
    } else if (registro == TRegistroNotasSintegra::R53) {
        sql =
            QStringLiteral("select nfi.nfinfcod, nfi.nficfopcod, nfi.nfibcicmsst, nfi.nfivlicmsst, "
                           "nfi.nfivldesprat, nfi.nfivlfrete, nfi.nfivlseguro");
    } else {
        sql = QStringLiteral(
            "select nfi.nfinfcod, nfi.nfiprocod, nfi.nfiuvecod, nfi.nfiqtde, nfi.nficfopcod, "
            "nfi.nficstcod, nfi.nfivl, nfi.nfibcicms, nfi.nfibcicmsst, nfi.nfivldesprat, "
            "nfi.nfivldespnrat, nfi.nfivldesc, nfi.nfivlipi, nfi.nfivlicmsst, nfi.nfivloutros, "
            "nfi.nfialiqicms, nfi.nfivlfrete, nfi.nfivlseguro");
    }
    sql += SqlOrigemNotasSintegra();
    // An inner join: a note without items has no row here, and ProximoItem answers false for it at
    // once.
    if (itens)
        sql += QStringLiteral(" join nfi on nfi.nfinfcod = nf.nfcod");
    // Parameters: :0 species, :1 and :2 the period with both ends included, :3 the company. The
    // column name is part of the text because a parameter can stand for a value but not for a
    // column.
    sql += QStringLiteral(" where opnf.opnfesp = :0 and ") + data +
           QStringLiteral(" between :1 and :2 and nf.nfempparcod = :3 and nf.nfcod > 0"
                          " and opnf.opnftopnfcod not in ('AJ', 'CF') and opnf.opnfnat = ") +
           (saida ? QStringLiteral("'S'") : QStringLiteral("'E'"));
    // Status 'XX' is left out of the three records; 'EX' is left out of record 54 alone, while in
    // 50 and 53 such notes stay and are marked by their situation.
    sql += registro == TRegistroNotasSintegra::R54
               ? QStringLiteral(" and nf.nfsta not in ('EX', 'XX')")
               : QStringLiteral(" and nf.nfsta <> 'XX'");
    // Record 53 is limited to notes with a substitution value, and within them to the items that
    // have one, so the other items add nothing to its groups.
    if (registro == TRegistroNotasSintegra::R53) {
        sql += QStringLiteral(" and nf.nfvlicmsst > 0");
        if (itens)
            sql += QStringLiteral(" and nfi.nfivlicmsst > 0");
    }
    // With the purpose at position 3 the notes are narrowed to those with status 'EX'.
    if (desfazimento)
        sql += QStringLiteral(" and nf.nfsta = 'EX'");
    sql += QStringLiteral(" order by ");
    // Record 54 goes by party, series and number; the other two go by date first, with nfdtemi
    // ahead of the configured column for the exits of record 53.
    if (registro == TRegistroNotasSintegra::R54)
        sql += QStringLiteral("par.parcnpjcpf, nf.nfserie, nf.nfnum, nf.nfparcod, nf.nfempparcod");
    else
        sql += (registro == TRegistroNotasSintegra::R53 && saida ? QStringLiteral("nf.nfdtemi, ")
                                                                 : QString()) +
               data + QStringLiteral(", nf.nfnum, nf.nfserie, nf.nfparcod, nf.nfempparcod");
    // Both statements end their note keys with nfcod, so notes equal in the earlier keys still
    // come in the same sequence on both sides. Without it the items of two such notes could come
    // in another order than the notes, and the reader would miss them. nfiseq then orders the
    // items inside the note.
    sql += itens ? QStringLiteral(", nf.nfcod, nfi.nfiseq") : QStringLiteral(", nf.nfcod");
    return sql;
}

// The notes of one record type and direction with their items: the two statements opened once
// and walked together.
class TLeituraNotasSintegra
{
public:
    // `colunaSaida` the column that dates the exits (from our list).
    TLeituraNotasSintegra(TRegistroNotasSintegra registro, bool saida, const QString &colunaSaida,
                          bool desfazimento, const TOpcoesSintegra &opcoes, const QDateTime &inicio,
                          const QDateTime &fim)
        : notas_(&dbvux()), itens_(&dbvux())
    {
        // Proxima refills the other fields row by row and leaves this one alone.
        nota_.Saida = saida;
        const QString data =
            QStringLiteral("nf.") + (saida ? colunaSaida : QStringLiteral("nfcadhorario"));
        // One set of values for both statements, so they cannot differ in period, species or
        // company.
        const Variant parametros = VarArrayOf({Variant(opcoes.Especie), Variant(inicio),
                                               Variant(fim), Variant(Sessao.CodigoEmpresa)});
        notas_.SQL().SetText(SqlNotasSintegra(registro, saida, data, desfazimento, false));
        notas_.Params().SetValues(parametros);
        notas_.Open();
        itens_.SQL().SetText(SqlNotasSintegra(registro, saida, data, desfazimento, true));
        itens_.Params().SetValues(parametros);
        itens_.Open();
        // The order is a contract with Proxima, which reads campos_ by position from 0 (nfcod) to
        // 13 (parierg). A name inserted in the middle shifts the positions after it.
        const QStringList nomes = {QStringLiteral("nfcod"),      QStringLiteral("nfserie"),
                                   QStringLiteral("nfnum"),      QStringLiteral("nfcadhorario"),
                                   QStringLiteral("nfvlicmsst"), QStringLiteral("parcnpjcpf"),
                                   QStringLiteral("munufsigla"), QStringLiteral("munufsiglaent"),
                                   QStringLiteral("nfsta"),      QStringLiteral("opnftopnfcod"),
                                   QStringLiteral("opnforigem"), QStringLiteral("cliente"),
                                   QStringLiteral("cli_ie_ent"), QStringLiteral("parierg")};
        // The fields are looked up once and kept as pointers into notas_, which lives as long as
        // the reader; the loop over the notes then does no search by name.
        for (const QString &nome : nomes)
            campos_.push_back(&notas_.FieldByName(nome));
        codigoItem_ = &itens_.FieldByName(QStringLiteral("nfinfcod"));
    }

    // The next note; its items follow through ProximoItem.
    bool Proxima()
    {
        // Opening already stands on the first note, so the first call must not advance. Later
        // calls also skip what is left of the previous note's items: if note 10 had three items
        // and the caller rejected it unread, three steps bring the item cursor to the next note
        // that has items.
        if (aberta_) {
            notas_.Next();
            while (!itens_.Eof() && codigoItem_->AsInteger() == nota_.Codigo)
                itens_.Next(); // the items the previous note left unread
        }
        aberta_ = true;
        // At the end Nota() still returns the last note read, so the false result is what the
        // caller must go by.
        if (notas_.Eof())
            return false;
        nota_.Codigo = campos_[0]->AsInteger();
        nota_.Serie = campos_[1]->AsString();
        nota_.Numero = campos_[2]->AsInteger();
        nota_.Data = campos_[3]->AsDateTime();
        nota_.ValorICMSST = campos_[4]->AsFloat();
        nota_.CNPJCPF = campos_[5]->AsString();
        nota_.UFParceiro = campos_[6]->AsString();
        nota_.UFEntrega = campos_[7]->AsString();
        nota_.Status = campos_[8]->AsString();
        nota_.TipoOperacao = campos_[9]->AsString();
        nota_.Origem = campos_[10]->AsString();
        nota_.Cliente = campos_[11]->AsString() == QLatin1String("S");
        nota_.InscricaoEntrega = campos_[12]->AsString();
        nota_.InscricaoCadastro = campos_[13]->AsString();
        // Tells ProximoItem that the item cursor already stands where this note's items would
        // begin.
        primeiroItem_ = true;
        return true;
    }

    const TNotaSintegra &Nota() const { return nota_; }

    // Moves to the note's next item (the first at the first call); false past its last.
    bool ProximoItem()
    {
        // The first call only tests the current row; later ones advance first. When the answer is
        // false the cursor rests on the first item of a following note, so the method must not be
        // called again before Proxima: it would step over that item.
        if (!primeiroItem_)
            itens_.Next();
        primeiroItem_ = false;
        return !itens_.Eof() && codigoItem_->AsInteger() == nota_.Codigo;
    }

    // The name has to be among the item columns of the reader's record type. The reference follows
    // the cursor, so callers fetch it once before the loop and read the current item's value
    // through it.
    TField &Item(const QString &nome) const { return itens_.FieldByName(nome); }

private:
    TQuery notas_;
    TQuery itens_;
    std::vector<TField *> campos_;
    // nfinfcod of the current item, the side of the match that belongs to the item statement.
    TField *codigoItem_ = nullptr;
    TNotaSintegra nota_;
    // False until the first Proxima.
    bool aberta_ = false;
    bool primeiroItem_ = true;
};

// Reduces the chosen registration to its digits, so "12.345-6" is written as "123456". When no
// digit is left, as with a registration stored as the word "ISENTO" or left blank, the line says
// "ISENTO".
QString InscricaoNotaSintegra(const TNotaSintegra &nota)
{
    const QString digitos = ExtraiDigitos(EscolheInscricaoEstadualParceiro(
        nota.TipoOperacao, nota.Cliente, nota.InscricaoEntrega, nota.InscricaoCadastro));
    return digitos.isEmpty() ? QStringLiteral("ISENTO") : digitos;
}

// The issuer of a note: 'P' own issue (exits, and entries of returns 'DC'), 'T' a third party.
QString EmitenteNotaSintegra(const TNotaSintegra &nota)
{
    return nota.Saida || nota.TipoOperacao == QLatin1String("DC") ? QStringLiteral("P")
                                                                  : QStringLiteral("T");
}

QByteArray TipoSintegra(const char *tipo)
{
    // Copies exactly two bytes, so the argument must have at least two characters, as the record
    // type literals here do.
    return QByteArray(tipo, 2);
}

} // namespace

TGeradorSintegra::TGeradorSintegra() = default;
TGeradorSintegra::~TGeradorSintegra() = default;

// The date columns of nf that may date the exits. They are in lower case because GeraArquivo
// lowers the configured name before the lookup, so an entry with capitals would not be found.
const QStringList &TGeradorSintegra::ColunasDataSaida()
{
    static const QStringList colunas = {
        QStringLiteral("nfcadhorario"), QStringLiteral("nfdlan"),      QStringLiteral("nfdtemi"),
        QStringLiteral("nfdemi"),       QStringLiteral("nfdtsai"),     QStringLiteral("nfdsai"),
        QStringLiteral("nfefetdt"),     QStringLiteral("nfalthorario")};
    return colunas;
}

// One name per folder and period, for example Sintegra01-01-2024ate31-01-2024.txt; a new run for
// the same period leads to the same path. The dates use hyphens because a slash would split the
// name into folders.
QString TGeradorSintegra::CaminhoArquivo(const QString &pasta, const QDate &inicio,
                                         const QDate &fim)
{
    const QString formato = QStringLiteral("dd-MM-yyyy");
    return QDir(pasta).filePath(QStringLiteral("Sintegra") + inicio.toString(formato) +
                                QStringLiteral("ate") + fim.toString(formato) +
                                QStringLiteral(".txt"));
}

// The directions to read, as the flag "is an exit". Option 2 gives entries and then exits, which
// is also the order of the lines in the file. A value outside 0 to 2 gives an empty list, and no
// notes are read.
QList<bool> TGeradorSintegra::Direcoes() const
{
    QList<bool> direcoes;
    if (Opcoes.Direcao == 0 || Opcoes.Direcao == 2)
        direcoes.append(false);
    if (Opcoes.Direcao == 1 || Opcoes.Direcao == 2)
        direcoes.append(true);
    return direcoes;
}

// Returns true after the file has been written and the settings callback, if set, has finished.
// Standard exceptions from either step become one warning and a false result, so the caller has
// nothing to catch for them.
bool TGeradorSintegra::GeraArquivoSintegra(const QDateTime &inicio, const QDateTime &fim)
{
    QString caminho;
    try {
        {
            // The inner braces end the wait scope before the settings are saved and before a
            // message opens.
            TAguardeEscopo aguarde(2);
            caminho = GeraArquivo(inicio, fim);
        }
        // Placed after GeraArquivo so that a run that failed leaves the stored settings as they
        // were. The callback is optional.
        if (GravaConfiguracoes)
            GravaConfiguracoes();
    } catch (const std::exception &e) {
        MostraMensagem(QStringLiteral("Ocorreu erro na geração do arquivo.\r\n") +
                           MensagemExcecao(e),
                       MENS_ADVERTENCIA);
        return false;
    }
    // path() gives the folder without the file name.
    MostraMensagem(QStringLiteral("Arquivo gerado com sucesso em ") + QFileInfo(caminho).path(),
                   MENS_INFORMACAO);
    return true;
}

// Resets what an earlier run left behind, validates the settings, and only then creates the file,
// so a wrong column or model raises its error before the file is opened. Returns the path written.
QString TGeradorSintegra::GeraArquivo(const QDateTime &inicio, const QDateTime &fim)
{
    inicio_ = inicio;
    fim_ = fim;
    contadores_.clear();
    // Eight types start at zero, so record 90 finds an entry for each, including those that
    // produce no line.
    for (const char *tipo : {"50", "51", "53", "54", "60", "70", "74", "75"})
        contadores_.insert(QString::fromLatin1(tipo), 0);
    cnpjEmpresa_.clear();
    ufEmpresa_.clear();
    desfazimento_ = false;

    // The column that dates the exits goes into the statements' text: only a date column of nf
    // from our list is taken.
    const QString coluna =
        RetornaValorSQL(QStringLiteral("select conf_sint_data_nf_sai from conf where "
                                       "confempparcod =:0"),
                        Variant(Sessao.CodigoEmpresa))
            .AsString();
    colunaDataSaida_.clear();
    // With entries alone the column is not used, since they are dated by nfcadhorario; a bad or
    // blank setting does not stop such a run.
    if (Opcoes.Direcao != 0) {
        // Blanks and capitals are forgiven: " NFDtEmi " is found as nfdtemi at position 2.
        const int i = ColunasDataSaida().indexOf(coluna.trimmed().toLower());
        if (i < 0)
            throw EArquivoFiscal(
                QStringLiteral("A coluna de data das notas de saída configurada "
                               "(conf_sint_data_nf_sai) \"%1\" não é uma coluna de data da nota "
                               "fiscal.")
                    .arg(coluna));
        // The name is taken from the list rather than from the setting, so the text that enters
        // the statements is one of the eight literals.
        colunaDataSaida_ = ColunasDataSaida().at(i);
    }
    bool numero = false;
    // Converted once for the run; "01" gives 1. Blank text fails the conversion and is refused
    // below.
    modelo_ = Opcoes.Modelo.trimmed().toInt(&numero);
    if (!numero || modelo_ < 0)
        throw EArquivoFiscal(
            QStringLiteral("O código do modelo da nota fiscal \"%1\" não é um número.")
                .arg(Opcoes.Modelo));
    // Kept as bare digits because it is compared with cnpjEmpresa_, which is stored the same way.
    cnpjItensSemDesconto_ = ExtraiDigitos(
        ConfiguracaoFiscal(QStringLiteral("Sintegra"), QStringLiteral("CNPJItensSemDesconto")));

    const QString caminho = CaminhoArquivo(Opcoes.Pasta, inicio.date(), fim.date());
    TArquivoFiscal arquivo(caminho,
                           std::make_unique<TValidadorSintegra>(inicio.date(), fim.date()));
    // Points at a local object, so the pointer is valid during this call only. The guard clears it
    // on return and on an exception alike.
    arquivo_ = &arquivo;
    const auto solta = qScopeGuard([this] { arquivo_ = nullptr; });
    // Goes first for a second reason besides its place in the file: it sets cnpjEmpresa_ and
    // ufEmpresa_. Before it ufEmpresa_ is blank, and OperacaoAtendeNatureza would take notes of
    // the company's own state for interstate ones.
    GeraRegistro10();
    // Position 3 is the item with code 5. From here on the note readers narrow their statements
    // accordingly.
    desfazimento_ = Opcoes.Finalidade == 3;
    GeraRegistro11();
    GeraRegistro50();
    GeraRegistro53();
    GeraRegistro54();
    GeraRegistro60();
    GeraRegistro70();
    GeraRegistro74();
    GeraRegistro75();
    // Reads the counters, so a record type written after it would be missing from the totals.
    GeraRegistro90();
    // Closed explicitly, so that an error while closing is still raised inside the try of
    // GeraArquivoSintegra and not after success has been reported.
    arquivo.Close();
    return caminho;
}

// Writes the company's heading line and keeps its CNPJ and state for the later records. The
// municipality comes by inner join, so a company without one yields no row, no line and blank
// values for both.
void TGeradorSintegra::GeraRegistro10()
{
    TQuery empresa(&dbvux());
    empresa.SQL().SetText(
        QStringLiteral("select parcnpjcpf, parierg, pardes, mundes, munufsigla, parfax from par "
                       "join mun on parmuncod = muncod where parcod = :0"));
    empresa.Params().SetValues(Variant(Sessao.CodigoEmpresa));
    empresa.Open();
    // Positions 0, 1 and 2 give codes 1, 2 and 3; position 3 gives 5, as there is no item for code
    // 4.
    const int finalidade = Opcoes.Finalidade == 3 ? 5 : Opcoes.Finalidade + 1;
    for (bool primeira = true; !empresa.Eof(); empresa.Next(), primeira = false) {
        const QString cnpj =
            ExtraiDigitos(empresa.FieldByName(QStringLiteral("parcnpjcpf")).AsString());
        const QString uf = empresa.FieldByName(QStringLiteral("munufsigla")).AsString();
        // The values of the first row are the ones the rest of the run uses.
        if (primeira) {
            cnpjEmpresa_ = cnpj;
            ufEmpresa_ = uf;
        }
        TLinhaFiscal linha(QStringLiteral("10"), 126);
        // The widths add up to the 126 of the line: 110 for the text, digit and code fields and 8
        // for each of the two dates. Changing one width means giving the difference to another.
        linha.Literal("tipo", TipoSintegra("10"))
            .NDigitos("CNPJ", 14, cnpj)
            .NDigitos("inscrição estadual", 14,
                      empresa.FieldByName(QStringLiteral("parierg")).AsString())
            .X("razão social", 35, empresa.FieldByName(QStringLiteral("pardes")).AsString())
            .X("município", 30, empresa.FieldByName(QStringLiteral("mundes")).AsString())
            .X("UF", 2, uf)
            .NDigitos("fax", 10, empresa.FieldByName(QStringLiteral("parfax")).AsString())
            .Data("data inicial", inicio_.date())
            .Data("data final", fim_.date())
            .N("código do convênio", 1, Opcoes.Convenio + 1)
            .N("código da natureza das operações", 1, Opcoes.Natureza + 1)
            .N("código da finalidade", 1, finalidade);
        arquivo_->WriteLine(linha);
    }
}

// Writes the company's address and contact. The street number is the constant 00001 and the
// complement is blank. The fields again fill 126 positions: 2 + 34 + 5 + 22 + 15 + 8 + 28 + 12.
void TGeradorSintegra::GeraRegistro11()
{
    TQuery empresa(&dbvux());
    empresa.SQL().SetText(QStringLiteral("select parrua,parbai,parcep,empcontdes,empconttel from "
                                         "par join emp on parcod=:0 and empparcod=parcod"));
    empresa.Params().SetValues(Variant(Sessao.CodigoEmpresa));
    empresa.Open();
    for (; !empresa.Eof(); empresa.Next()) {
        TLinhaFiscal linha(QStringLiteral("11"), 126);
        linha.Literal("tipo", TipoSintegra("11"))
            .X("logradouro", 34, empresa.FieldByName(QStringLiteral("parrua")).AsString())
            .Literal("número", QByteArrayLiteral("00001"))
            .Brancos("complemento", 22)
            .X("bairro", 15, empresa.FieldByName(QStringLiteral("parbai")).AsString())
            .NDigitos("CEP", 8, empresa.FieldByName(QStringLiteral("parcep")).AsString())
            .X("nome do contato", 28, empresa.FieldByName(QStringLiteral("empcontdes")).AsString())
            .NDigitos("telefone", 12, empresa.FieldByName(QStringLiteral("empconttel")).AsString());
        arquivo_->WriteLine(linha);
    }
}

// Decides which state the note is declared under, first match wins: origin "E" gives "EX" even for
// an "AC" operation; "AC" takes the delivery state; the rest follow the session's switch between
// the registered and the delivery state. For a party without a delivery municipality of its own
// the two states are the same.
void TGeradorSintegra::DefineUFOperacao(const TNotaSintegra &nota)
{
    if (nota.Origem == QLatin1String("E"))
        ufNota_ = QStringLiteral("EX");
    else if (nota.TipoOperacao == QLatin1String("AC"))
        ufNota_ = nota.UFEntrega;
    else if (Sessao.FaturarEnderecoCadastro)
        ufNota_ = nota.UFParceiro;
    else
        ufNota_ = nota.UFEntrega;
}

// Works on ufNota_, so DefineUFOperacao must have run for the same note. With a company in SP, a
// note to SP fails natures 0 and 1, a note to RJ passes 1, and passes 0 only with a substitution
// value above zero. "EX" counts as another state. Other positions accept the note.
bool TGeradorSintegra::OperacaoAtendeNatureza(const TNotaSintegra &nota) const
{
    switch (Opcoes.Natureza) {
    case 0:
        return ufNota_ != ufEmpresa_ && nota.ValorICMSST > 0;
    case 1:
        return ufNota_ != ufEmpresa_;
    default:
        return true;
    }
}

// Sets the state and situation that CamposNota and the line writers read from members, and answers
// whether the note is to be declared. It has to run for each note before its lines, or they would
// carry the previous note's values.
bool TGeradorSintegra::PreparaNota(const TNotaSintegra &nota)
{
    DefineUFOperacao(nota);
    situacaoNota_ = nota.Status == QLatin1String("EX") ? QLatin1Char('S') : QLatin1Char('N');
    return OperacaoAtendeNatureza(nota);
}

// Writes the 54 positions that records 50 and 53 share after the type. The state comes from
// ufNota_, as decided by PreparaNota, and not from the note itself.
void TGeradorSintegra::CamposNota(TLinhaFiscal &linha, const TNotaSintegra &nota, int cfop) const
{
    // The number has six positions, so it is cut to its last six digits: 1234567 is written as
    // 234567.
    linha.NDigitos("CNPJ", 14, nota.CNPJCPF)
        .X("inscrição estadual", 14, InscricaoNotaSintegra(nota))
        .Data("data", nota.Data.date())
        .X("UF", 2, ufNota_)
        .N("modelo", 2, modelo_)
        .X("série", 3, nota.Serie)
        .N("número", 6, nota.Numero % 1000000)
        .N("CFOP", 4, cfop)
        .X("emitente", 1, EmitenteNotaSintegra(nota));
}

// Records 50 and 53 sum each note's items by group (CFOP, and rate for 50) and write
// one line per group, the last group created first. `leitor` binds the item fields of the
// reader of one direction and returns what adds the current item to its group; `escreve`
// fills the line after the note's fields.
template <typename TGrupo, typename TRegistro, typename FLeitor, typename FEscreve>
void TGeradorSintegra::GeraRegistroAgrupado(const char *tipo, TRegistro registro, FLeitor leitor,
                                            FEscreve escreve)
{
    // A reference to the entry that record 90 will read, so the count is kept without a final
    // assignment.
    int &contador = contadores_[QLatin1String(tipo)];
    contador = 0;
    std::vector<TGrupo> grupos;
    for (const bool saida : Direcoes()) {
        TLeituraNotasSintegra notas(registro, saida, colunaDataSaida_, desfazimento_, Opcoes,
                                    inicio_, fim_);
        // Called once per direction, after the reader has opened its statements. The returned
        // function refers to fields of `notas` and must not be used beyond this turn of the loop.
        auto acumula = leitor(notas, saida);
        while (notas.Proxima()) {
            const TNotaSintegra &nota = notas.Nota();
            // Groups belong to one note; without the clearing, the sums of the previous note would
            // be written again under this one.
            grupos.clear();
            // The items of a rejected note stay unread, and the next Proxima passes over them.
            if (!PreparaNota(nota))
                continue;
            while (notas.ProximoItem())
                acumula(grupos);
            // Walks backwards: a note whose items meet CFOP 5102 first and 5405 next gets the 5405
            // line before the 5102 one.
            for (auto g = grupos.rbegin(); g != grupos.rend(); ++g) {
                TLinhaFiscal linha(QLatin1String(tipo), 126);
                linha.Literal("tipo", TipoSintegra(tipo));
                CamposNota(linha, nota, g->Cfop);
                escreve(linha, *g);
                arquivo_->WriteLine(linha);
                // Counts lines, not notes: a note with three groups adds three.
                ++contador;
            }
        }
    }
}

// Totals of each note by CFOP and ICMS rate. A note with items at 12 and 18 percent under one CFOP
// therefore yields two lines. The first lambda sums the items, the second writes a finished group.
void TGeradorSintegra::GeraRegistro50()
{
    struct TGrupo
    {
        // Cfop and Aliquota identify the group; the remaining members start at zero and are
        // summed.
        int Cfop;
        double Aliquota;
        double Total = 0, Base = 0, ICMS = 0, Isento = 0, Outras = 0;
    };
    GeraRegistroAgrupado<TGrupo>(
        "50", TRegistroNotasSintegra::R50,
        [](TLeituraNotasSintegra &notas, bool saida) {
            TField &cfop = notas.Item(QStringLiteral("nficfopcod"));
            TField &aliquota = notas.Item(QStringLiteral("nfialiqicms"));
            TField &vl = notas.Item(QStringLiteral("nfivl"));
            TField &ipi = notas.Item(QStringLiteral("nfivlipi"));
            TField &base = notas.Item(QStringLiteral("nfibcicms"));
            TField &icms = notas.Item(QStringLiteral("nfivlicms"));
            TField &isento = notas.Item(QStringLiteral("nfivlisento"));
            TField &desprat = notas.Item(QStringLiteral("nfivldesprat"));
            TField &desc = notas.Item(QStringLiteral("nfivldesc"));
            TField &st = notas.Item(QStringLiteral("nfivlicmsst"));
            TField &outros = notas.Item(QStringLiteral("nfivloutros"));
            TField &frete = notas.Item(QStringLiteral("nfivlfrete"));
            TField &seguro = notas.Item(QStringLiteral("nfivlseguro"));
            // `saida` is copied because it is a parameter of the outer lambda and is gone when
            // this one runs. The captured field references stay valid, as the fields belong to the
            // reader.
            return [&, saida](std::vector<TGrupo> &grupos) {
                TGrupo &grupo =
                    GrupoDocumento(grupos, TGrupo{cfop.AsInteger(), aliquota.AsFloat()},
                                   [](const TGrupo &a, const TGrupo &b) {
                                       return a.Cfop == b.Cfop && a.Aliquota == b.Aliquota;
                                   });
                // nfivldesprat counts for exits alone; for entries it is taken as zero, both in
                // the total and in "outras".
                const double despesas = saida ? desprat.AsFloat() : 0.0;
                const double acrescimos =
                    ipi.AsFloat() + st.AsFloat() + frete.AsFloat() + seguro.AsFloat();
                // For an exit item of 100 with IPI 10, substitution 5, freight 8, insurance 2,
                // nfivldesprat 3 and discount 4, the total grows by 100 + 3 + 25 - 4 = 124; the
                // same item in an entry gives 121.
                grupo.Total += vl.AsFloat() + despesas + acrescimos - desc.AsFloat();
                // Exits are rounded to cents item by item, entries are added as stored. Two items
                // with a base of 10.004 sum to 20.00 in an exit and to 20.008 in an entry.
                grupo.Base += saida ? RoundTo(base.AsFloat(), -2) : base.AsFloat();
                grupo.ICMS += icms.AsFloat();
                grupo.Isento += isento.AsFloat();
                // The charges are added here as well as to the total, but the discount is not
                // taken off.
                grupo.Outras += outros.AsFloat() + despesas + acrescimos;
            };
        },
        [this](TLinhaFiscal &linha, const TGrupo &g) {
            // Five values of 13, the rate of 4 and the situation of 1 make 70 positions, which
            // with the type and the note's 54 complete the 126.
            linha.Valor("valor total", 13, g.Total)
                .Valor("base de cálculo do ICMS", 13, g.Base)
                .Valor("valor do ICMS", 13, g.ICMS)
                .Valor("isenta ou não tributada", 13, g.Isento)
                .Valor("outras", 13, g.Outras)
                .Percentual("alíquota", 4, g.Aliquota)
                .X("situação", 1, QString(situacaoNota_));
        });
}

// Substitution tax of each note by CFOP alone, without a split by rate. The statements already
// leave out notes and items without a substitution value, so a note whose items carry none gets no
// line.
void TGeradorSintegra::GeraRegistro53()
{
    struct TGrupo
    {
        // Cfop is the key of the group.
        int Cfop;
        double Base = 0, Retido = 0, Despesas = 0;
    };
    GeraRegistroAgrupado<TGrupo>(
        "53", TRegistroNotasSintegra::R53,
        [](TLeituraNotasSintegra &notas, bool saida) {
            TField &cfop = notas.Item(QStringLiteral("nficfopcod"));
            TField &base = notas.Item(QStringLiteral("nfibcicmsst"));
            TField &st = notas.Item(QStringLiteral("nfivlicmsst"));
            TField &desprat = notas.Item(QStringLiteral("nfivldesprat"));
            TField &frete = notas.Item(QStringLiteral("nfivlfrete"));
            TField &seguro = notas.Item(QStringLiteral("nfivlseguro"));
            return [&, saida](std::vector<TGrupo> &grupos) {
                TGrupo &grupo = GrupoDocumento(
                    grupos, TGrupo{cfop.AsInteger()},
                    [](const TGrupo &a, const TGrupo &b) { return a.Cfop == b.Cfop; });
                grupo.Base += base.AsFloat();
                grupo.Retido += st.AsFloat();
                // An item with nfivldesprat 3, freight 8 and insurance 2 adds 13 in an exit and 10
                // in an entry.
                grupo.Despesas +=
                    (saida ? desprat.AsFloat() : 0.0) + frete.AsFloat() + seguro.AsFloat();
            };
        },
        [this](TLinhaFiscal &linha, const TGrupo &g) {
            // The three values, the situation and the two blank fields take 70 positions, the same
            // space as the tail of record 50.
            linha.Valor("base de cálculo do ICMS ST", 13, g.Base)
                .Valor("ICMS retido", 13, g.Retido)
                .Valor("despesas acessórias", 13, g.Despesas)
                .X("situação", 1, QString(situacaoNota_))
                .Brancos("código da antecipação", 1)
                .Brancos("brancos", 29);
        });
}

// One line per item, without grouping, so this method walks the reader itself instead of going
// through GeraRegistroAgrupado. The note's state is not written here, but PreparaNota is still
// needed to leave out notes that do not fit the chosen nature.
void TGeradorSintegra::GeraRegistro54()
{
    int &contador = contadores_[QStringLiteral("54")];
    contador = 0;
    // Relies on record 10 having stored the company's CNPJ. The setting has an effect when it is
    // filled in and names the company being declared.
    const bool empresaSemDesconto =
        !cnpjItensSemDesconto_.isEmpty() && cnpjItensSemDesconto_ == cnpjEmpresa_;
    for (const bool saida : Direcoes()) {
        TLeituraNotasSintegra notas(TRegistroNotasSintegra::R54, saida, colunaDataSaida_,
                                    desfazimento_, Opcoes, inicio_, fim_);
        // Bound once per direction, since each direction has a reader of its own; the references
        // then follow its item cursor.
        TField &produto = notas.Item(QStringLiteral("nfiprocod"));
        TField &quantidade = notas.Item(QStringLiteral("nfiqtde"));
        TField &cfop = notas.Item(QStringLiteral("nficfopcod"));
        TField &cst = notas.Item(QStringLiteral("nficstcod"));
        TField &vl = notas.Item(QStringLiteral("nfivl"));
        TField &base = notas.Item(QStringLiteral("nfibcicms"));
        TField &baseST = notas.Item(QStringLiteral("nfibcicmsst"));
        TField &desc = notas.Item(QStringLiteral("nfivldesc"));
        TField &ipi = notas.Item(QStringLiteral("nfivlipi"));
        TField &aliquota = notas.Item(QStringLiteral("nfialiqicms"));
        TField &frete = notas.Item(QStringLiteral("nfivlfrete"));
        TField &seguro = notas.Item(QStringLiteral("nfivlseguro"));
        // The special treatment is for exits: the discount is written as zero and the item value
        // is rounded to cents.
        const bool semDesconto = saida && empresaSemDesconto;
        while (notas.Proxima()) {
            const TNotaSintegra &nota = notas.Nota();
            if (!PreparaNota(nota))
                continue;
            // The item number is counted in reading order and starts again at 1 for each note;
            // nfiseq gives the order but not the number.
            for (int item = 1; notas.ProximoItem(); ++item) {
                // Freight and insurance are part of the item value. The rounding touches nfivl
                // before they are added: 50.126 with freight 4 and insurance 1 gives 55.13 under
                // the special treatment and 55.126 otherwise.
                const double valor = (semDesconto ? RoundTo(vl.AsFloat(), -2) : vl.AsFloat()) +
                                     frete.AsFloat() + seguro.AsFloat();
                TLinhaFiscal linha(QStringLiteral("54"), 126);
                // Type, note and product fields take 51 positions, the quantity 11, the five
                // values 12 each and the rate 4, which makes 126. The number is cut to six digits
                // as in CamposNota, so a note shows the same number in the three records.
                linha.Literal("tipo", TipoSintegra("54"))
                    .NDigitos("CNPJ", 14, nota.CNPJCPF)
                    .N("modelo", 2, modelo_)
                    .X("série", 3, nota.Serie)
                    .N("número", 6, nota.Numero % 1000000)
                    .N("CFOP", 4, cfop.AsInteger())
                    .X("CST", 3, cst.AsString())
                    .N("número do item", 3, item)
                    .X("código do produto", 14, produto.AsString())
                    .Quantidade("quantidade", 11, quantidade.AsFloat())
                    .Valor("valor do produto", 12, valor)
                    .Valor("desconto ou despesa acessória", 12, semDesconto ? 0.0 : desc.AsFloat())
                    .Valor("base de cálculo do ICMS", 12, base.AsFloat())
                    .Valor("base de cálculo do ICMS ST", 12, baseST.AsFloat())
                    .Valor("valor do IPI", 12, ipi.AsFloat())
                    .Percentual("alíquota do ICMS", 4, aliquota.AsFloat());
                arquivo_->WriteLine(linha);
                ++contador;
            }
        }
    }
}

// Closes the file with the number of lines per type and overall. It reads the company again and
// writes CNPJ and registration as digits in text fields.
void TGeradorSintegra::GeraRegistro90()
{
    const Variant empresa =
        RetornaValorSQL(QStringLiteral("Select parcnpjcpf,parierg from par where parcod=:0"),
                        Variant(Sessao.CodigoEmpresa));
    TLinhaFiscal linha(QStringLiteral("90"), 126);
    linha.Literal("tipo", TipoSintegra("90"))
        .X("CNPJ", 14, ExtraiDigitos(empresa[0].AsString()))
        .X("inscrição estadual", 14, ExtraiDigitos(empresa[1].AsString()));
    // Starts from the lines that have no counter, this one included, and takes records 10 and 11
    // as one line each.
    int total = 3; // records 10, 11 and 90
    // The order here is the order of the totals in the line. With 4 lines of type 50, 10 of type
    // 54 and 6 of type 75, the overall total becomes 3 + 20 = 23. Types without lines are written
    // with a zero.
    for (const char *tipo : {"50", "51", "53", "54", "60", "70", "74", "75"}) {
        const int contagem = contadores_.value(QString::fromLatin1(tipo));
        linha.Literal("tipo totalizado", TipoSintegra(tipo)).N("total", 8, contagem);
        total += contagem;
    }
    // "99" labels the overall total. The eight pairs take 80 positions and this one 10; with 30 at
    // the head, 5 blanks and the final digit the line reaches 126, so another type in the list
    // would not fit without giving up blanks.
    linha.Literal("tipo totalizado", TipoSintegra("99"))
        .N("total geral", 8, total)
        .Brancos("brancos", 5)
        .Literal("número de registros tipo 90", QByteArrayLiteral("1"));
    arquivo_->WriteLine(linha);
}
