/*
 * Raises the exceptions of the standard field and control checks, shows them, and turns database
 * refusals into Portuguese texts. The field and control checks throw an exception that carries the
 * field or control at fault; the matching function puts the focus back there and displays the
 * message. Other errors go through MostraTextoExcecao, which offers a reconnection when the
 * connection was lost and otherwise asks TextoExcecao for a text: the database refusal first, then
 * the translated message. ConexaoPerdida serves both paths and reads the connection given by
 * dbvux, while EventosConexao holds the handlers run around a loss.
 */
#include "core/validation/Excecoes.h"
#include "core/validation/ExcecaoMemo.h"
#include "core/validation/TraducaoExcecao.h"

#include "core/data/ControleTransacao.h"
#include "core/data/TransacaoEstacoes.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/listings/ConsultaCodigo.h"
#include "core/text/Texto.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"

namespace {

// Ends a field check: the caller's own text wins over the standard one, and the exception asks for
// the focus on the field.
[[noreturn]] void Falha(TField &campo, const QString &mensagem, const QString &padrao)
{
    throw TExcecaoDataSet(mensagem.isEmpty() ? padrao : mensagem, true, &campo);
}

// Both limits are themselves accepted. They are shown with two decimals even when the value is a
// text length.
void VerificaLimites(TField &campo, const QString &mensagem, double valor, double minimo,
                     double maximo, const QString &nome)
{
    if (valor < minimo)
        Falha(campo, mensagem,
              QStringLiteral("O valor de: ") + nome + QStringLiteral(" deve ser maior que ") +
                  FormatFloat(QStringLiteral("#,##0.00"), minimo));
    if (valor > maximo)
        Falha(campo, mensagem,
              QStringLiteral("O valor de: ") + nome + QStringLiteral(" deve ser menor que ") +
                  FormatFloat(QStringLiteral("#,##0.00"), maximo));
}

} // namespace

TExcecaoDataSet::TExcecaoDataSet(const QString &mensagem, bool foco, TField *campo)
    : Exception(mensagem), campo_(campo)
{
    // The focus is requested while the exception is being built, so it moves before any handler
    // runs, even one that never shows the message.
    if (foco && campo)
        campo->FocusControl();
}

void Validar::CampoTextoPreenchido(TField &campo, const QString &mensagem)
{
    if (campo.AsString().isEmpty())
        Falha(campo, mensagem, QStringLiteral("Preencha o campo: ") + campo.DisplayName());
}

void Validar::CampoPreenchido(TField &campo, const QString &mensagem)
{
    // The test is for Null, where CampoTextoPreenchido looks at the text; a check that must refuse
    // an empty text belongs there.
    if (campo.IsNull())
        Falha(campo, mensagem, QStringLiteral("Preencha o campo: ") + campo.DisplayName());
}

void Validar::CampoMaiorQueZero(TField &campo, const QString &mensagem)
{
    if (campo.AsFloat() <= 0)
        Falha(campo, mensagem,
              QStringLiteral("O campo: ") + campo.DisplayName() +
                  QStringLiteral(" deve ser maior que zero"));
}

void Validar::CampoPreenchidoMaiorQueZero(TField &campo, const QString &mensagem)
{
    // The filled check goes first so that, without a message of the caller's, a Null field is told
    // to be filled rather than to be above zero.
    CampoPreenchido(campo, mensagem);
    CampoMaiorQueZero(campo, mensagem);
}

void Validar::CampoEntre(TField &campo, const QString &mensagem, double minimo, double maximo)
{
    VerificaLimites(campo, mensagem, campo.AsFloat(), minimo, maximo, campo.DisplayLabel());
}

void Validar::TamanhoCampoEntre(TField &campo, const QString &mensagem, double minimo,
                                double maximo)
{
    VerificaLimites(campo, mensagem, campo.AsString().length(), minimo, maximo,
                    campo.DisplayName());
}

void Validar::DataSetComRegistros(TDataSet &dataSet, const QString &mensagem)
{
    // No field is at fault, so this is a plain Exception, which a handler for TExcecaoDataSet does
    // not catch.
    if (dataSet.IsEmpty())
        throw Exception(mensagem);
}

// ---------------------------------------------------------------- control checks

TExcecaoEdit::TExcecaoEdit(const QString &mensagem, bool foco, TControl *controle)
    : Exception(mensagem), controle_(controle), widget_(controle ? controle->Widget() : nullptr)
{
    if (foco && controle && controle->CanFocus())
        controle->SetFocus();
}

namespace {

[[noreturn]] void FalhaEdit(TCustomEdit *edit, const QString &mensagem, const QString &padrao,
                            bool foco)
{
    throw TExcecaoEdit(mensagem.isEmpty() ? padrao : mensagem, foco, edit);
}

} // namespace

void Validar::EditPreenchido(TCustomEdit *edit, const QString &mensagem, bool foco)
{
    // Q_ASSERT does nothing when QT_NO_DEBUG is defined, so a non-null edit is the caller's duty;
    // the next line dereferences it.
    Q_ASSERT(edit);
    if (edit->Text().isEmpty())
        FalhaEdit(edit, mensagem, QStringLiteral("Preencha o campo: ") + edit->Hint(), foco);
}

void Validar::EditMaiorQueZero(TCustomEdit *edit, const QString &mensagem, bool foco)
{
    Q_ASSERT(edit);
    if (ExtraiValor(edit->Text()) <= 0)
        FalhaEdit(edit, mensagem,
                  QStringLiteral("O campo: ") + edit->Hint() +
                      QStringLiteral(" deve ser maior que zero"),
                  foco);
}

void Validar::EditPreenchidoMaiorQueZero(TCustomEdit *edit, const QString &mensagem, bool foco)
{
    EditPreenchido(edit, mensagem, foco);
    EditMaiorQueZero(edit, mensagem, foco);
}

void Validar::EditSimNao(TCustomEdit *edit, const QString &rotulo)
{
    Q_ASSERT(edit);
    const QString texto = edit->Text();
    // The comparison is exact: lower case, blanks around the letter and an empty text are refused.
    if (texto != u"S" && texto != u"N")
        throw TExcecaoEdit(QStringLiteral("Informe o valor para \"") + rotulo +
                               QStringLiteral("\", \"S\" para Sim ou \"N\" para Não"),
                           true, edit);
}

TExcecaoMemo::TExcecaoMemo(const QString &mensagem, bool foco, TCustomMemo *memo)
    : Exception(mensagem), memo_(memo), widget_(memo)
{
    if (foco && memo && memo->CanFocus())
        memo->SetFocus();
}

TCustomMemo *TExcecaoMemo::Memo() const
{
    // memo_ is a raw pointer that would dangle once the memo is destroyed; the QPointer turns null
    // at that moment, so it decides whether memo_ may be handed out.
    return widget_ ? memo_ : nullptr;
}

void TExcecaoMemo::Mostrar() const
{
    // The exception may outlive the screen: a memo already gone costs only the focus, and the
    // message is shown all the same.
    if (TCustomMemo *memo = Memo(); memo && memo->CanFocus())
        memo->SetFocus();
    MostraMensagem(Message(), MENS_ADVERTENCIA);
}

void ValidarMemo::MemoPreenchido(TCustomMemo *memo, const QString &mensagem, bool foco)
{
    Q_ASSERT(memo);
    if (memo->Text().isEmpty())
        throw TExcecaoMemo(mensagem.isEmpty() ? QStringLiteral("Preencha o campo: ") + memo->Hint()
                                              : mensagem,
                           foco, memo);
}

// ---------------------------------------------------------------- showing the exceptions

void MostraExcecaoDataSet(const TExcecaoDataSet &e, TPageControl *paginas)
{
    if (TField *campo = e.Campo()) {
        // The field's Tag is used as the index of the page that holds its control. The page is
        // switched before the focus is asked for, since a control on a hidden page cannot take it.
        // A Tag outside 0 to PageCount - 1 leaves the page as it is, and a Tag of 0 means the
        // first page.
        const int pagina = campo->Tag();
        if (paginas && pagina >= 0 && pagina < paginas->PageCount())
            paginas->SetActivePageIndex(pagina);
        campo->FocusControl();
    }
    MostraMensagem(e.Message(), MENS_ADVERTENCIA);
}

void MostraExcecaoLimpandoCampo(const TExcecaoDataSet &e, TField &limpar)
{
    limpar.Clear();
    if (TField *campo = e.Campo())
        campo->FocusControl();
    MostraMensagem(e.Message(), MENS_ADVERTENCIA);
}

void MostraExcecaoEdit(const TExcecaoEdit &e)
{
    if (TControl *controle = e.Controle(); controle && controle->CanFocus())
        controle->SetFocus();
    MostraMensagem(e.Message(), MENS_ADVERTENCIA);
}

// ---------------------------------------------------------------- code lookups

bool ValidaCodigoExistente(QObject *controle,
                           const std::function<void(QObject *, int, QString &)> &sqlLookup)
{
    // The function returns true or raises, never false. A sender that is not a TDBEdit, or one
    // without lookup SQL or with an empty text, has nothing to check and passes.
    auto *edit = qobject_cast<TDBEdit *>(controle);
    if (!edit || !sqlLookup)
        return true;
    QString sql;
    sqlLookup(edit, 1, sql);
    if (sql.trimmed().isEmpty())
        return true;
    const QString codigo = edit->Text();
    if (codigo.isEmpty())
        return true;
    if (ExisteCodigo(sql, codigo))
        return true;
    const QString nome = edit->Field() ? edit->Field()->DisplayName() : edit->DataField();
    throw Exception(QStringLiteral("Código \"") + nome + QStringLiteral("\" inexistente!"));
}

namespace {

// A table's database name with the name users read. Nome is held as UTF-8 bytes and must be
// converted with fromUtf8, or its accents are lost.
struct TNomeTabela
{
    const char *Tabela;
    const char *Nome;
};

// The registers' names as the screens call them.
const TNomeTabela NomesTabelas[] = {
    {"cli", "Clientes"},
    {"loc", "Localidades"},
    {"par", "Parceiros"},
    {"emp", "Empresas"},
    {"usu", "Usuários"},
    {"rca", "Representantes"},
    {"rep", "Representantes de Fornecedores"},
    {"fun", "Funcionários"},
    {"forn", "Fornecedores"},
    {"plpg", "Planos de Pagamento"},
    {"pcred", "Proteção ao Crédito"},
    {"prac", "Praças"},
    {"rota", "Rotas"},
    {"reg", "Regiões"},
    {"ra", "Ramos de Atividade"},
    {"mun", "Municípios"},
    {"uf", "UF"},
    {"pais", "Países"},
    {"cont", "Continentes"},
    {"tufreg", "Regiões da UF"},
    {"cfop", "C.F.O.P."},
    {"gt", "Grupos de Tributações"},
    {"ncm", "NCM"},
    {"cbo", "C.B.O"},
    {"func", "Funções"},
    {"depe", "Departamentos da Empresa"},
    {"sece", "Seções da Empresa"},
    {"depp", "Departamentos do Produto"},
    {"secp", "Seções do Produto"},
    {"cat", "Categorias"},
    {"gce", "Gerentes de Categoria"},
    {"marcas", "Marcas"},
    {"pro", "Produtos"},
    {"est", "Estoque"},
    {"uve_base", "Embalagens"},
    {"lp", "Livros de Preços"},
    {"clp", "Colunas de Livro de Preços"},
    {"tc", "Tipos de Cobrança"},
    {"tme", "Motivos"},
    {"tdvnf", "Tipos de Devolução"},
    {"cx", "Caixas"},
    {"conta", "Plano de Contas"},
    {"opnf", "Operações Fiscais"},
    {"pv", "Pedidos de Venda"},
    {"pvi", "Itens de Pedidos de Venda"},
    {"nf", "Notas Fiscais"},
    {"doc", "Títulos"},
    {"car", "Carregamentos"},
    {"confcega", "Conferências Cegas"},
    {"cci", "Itens de Conferência Cega"},
    {"cfrete", "Conhecimentos de Frete"},
    {"cfpg", "Parcelas de Conhecimento de Frete"},
    {"conf", "Configurações"},
    {"feriados", "Feriados"},
    {"menu", "Menu"},
    {"relatorio", "Relatórios"},
    {"ban", "Bancos"},
    {"cr", "Categorias de Representantes"},
    {"ce", "Categorias de Comissão"},
    {"camp", "Campanhas"},
    {"canal_atendimento", "Canais de Atendimento"},
    {"area_venda", "Áreas de Venda"},
    {"cliente_grupo", "Grupos de Clientes"},
    {"mot", "Motoristas"},
    {"prom", "Promotores"},
    {"supervisor", "Supervisores"},
    {"cota_venda", "Cotas de Venda"},
    {"vei", "Veículos"},
    {"conferente", "Conferentes"},
    {"categoriafrota", "Categorias de Frota"},
    {"combustivel", "Combustíveis"},
    {"comissaoregiao", "Regiões de Frota"},
    {"comissaoviagem", "Comissões por Viagem"},
    {"zona", "Zonas de Frete"},
    {"estgt", "Grupos de Tributações Especiais"},
    {"tm", "Tipos de Meta"},
    {"tmav", "Metas das Áreas de Venda"},
    {"crce", "Comissões por Categoria"},
    {"comissao", "Comissões"},
    {"crtc", "Comissões por Tipo de Cobrança"},
    {"clipcred", "Proteção ao Crédito dos Clientes"},
    {"clir", "Referências dos Clientes"},
    {"cliban", "Referências Bancárias dos Clientes"},
    {"clisoc", "Sócios dos Clientes"},
    {"clirca", "Representantes dos Clientes"},
    {"clipp", "Planos de Pagamento dos Clientes"},
    {"clitc", "Tipos de Cobrança dos Clientes"},
    {"lpclp", "Colunas dos Livros de Preços"},
    {"portaria", "Portaria"},
    {"portariaocorr", "Ocorrências de Portaria"},
    {"servicoportaria", "Serviços de Portaria"},
    {"tipo_servico", "Tipos de Serviços"},
    {"servico", "Serviços"},
    {"cst", "C.S.T."},
    {"cest", "CEST"},
    {"ccsa", "CCSA"},
    {"regtrib", "Regimes de Tributação"},
    {"benef", "Benefícios Tributários"},
    {"beneficios", "Benefícios Fiscais"},
    {"ben_trib", "Benefícios Fiscais dos Produtos"},
    {"trib", "Tributação por NCM"},
    {"tribpro", "Tributação por Produto"},
    {"tribbenef", "Tributação por Benefício"},
    {"cstpiscofins", "CST de PIS/COFINS"},
};

// The last name in double quotes of a server text (the other table of a key's detail).
QString UltimoNomeEntreAspas(const QString &texto)
{
    const qsizetype fim = texto.lastIndexOf(QLatin1Char('"'));
    // Position 0 is refused along with "not found": no opening quote fits before it, and the next
    // search would start from -1, which lastIndexOf takes as the end of the text. A detail ending
    // in 'table "cli".' gives cli.
    if (fim <= 0)
        return QString();
    const qsizetype inicio = texto.lastIndexOf(QLatin1Char('"'), fim - 1);
    if (inicio < 0)
        return QString();
    return texto.mid(inicio + 1, fim - inicio - 1);
}

// The last value of a key's detail ("Key (a, b, c)=(1, 55, 101) already exists.": "101").
QString UltimoValorChave(const QString &detalhe)
{
    const qsizetype inicio = detalhe.indexOf(QLatin1String(")=("));
    if (inicio < 0)
        return QString();
    const qsizetype fim = detalhe.indexOf(QLatin1Char(')'), inicio + 3);
    // The offset 3 skips the mark ")=(". Without a closing parenthesis the length -1 takes the
    // rest of the text.
    const QString valores = detalhe.mid(inicio + 3, fim < 0 ? -1 : fim - inicio - 3);
    return valores.section(QLatin1Char(','), -1).trimmed();
}

// Refusals of a named constraint whose text says more than its SQLSTATE's: the text, with the
// refused key's last value in place of "%1" or after the text when ComValor. SoEmUso: only when
// a foreign key refuses removing a row still referenced (its register's delete guard); a code
// that does not exist keeps the general text.
struct TTextoRestricao
{
    const char *Restricao;
    const char *Texto;
    bool ComValor;
    bool SoEmUso = false;
};

// Names are compared exactly, and the first row that applies ends the search. A text containing %1
// needs ComValor, otherwise the mark itself would be shown.
const TTextoRestricao TextosRestricoes[] = {
    {"nf_numero_proprio_key", "Número de nota fiscal já utilizado nesta série: ", true},
    {"nf_numero_key", "Nota fiscal já cadastrada.", false},
    {"nf_chave_acesso_key", "Nota Fiscal já cadastrada.", false},
    {"nfod_documento_key", "Despesa já lançada no Sistema.", false},
    {"opnf_pkey", "Código de Operação da Nota Fiscal já cadastrado.", false},
    {"el_pkey", "A empresa já tem uma sequência de notas fiscais para o layout: ", true},
    {"centro_custo_cc_codigo_key", "Esse código de Centro de Custo já está sendo utilizado", false},
    {"cfrete_numero_key", "Já existe um Conhecimento de Frete com:", false},
    {"cfrete_chave_key", "Já existe um Conhecimento de Frete com a chave informada:", false},
    {"portaria_carregamento_key", "Este carregamento já saiu.", false},
    {"portaria_ocorrencia_key", "Este carregamento já saiu.", false},
    {"confcega_pedido_key", "Este pedido já possui uma conferência em andamento.", false},
    {"cst_pkey", "Código de Substituição tributária já cadastrado.", false},
    {"cest_pkey", "O CEST número \"%1\" já está cadastrado.", true},
    {"servico_lancado_key",
     "Já existe um serviço lançado com esse tipo que ainda não foi realizado, é necessário "
     "primeiro realizar o serviço que está em aberto.",
     false},
    {"mun_pkey", "Código IBGE já cadastrado.", false},
    {"mun_mundes_munufsigla_key", "Já existe um município cadastrado com essa descrição.", false},
    {"cli_cli_cg_codigo_fkey",
     "Exclusão Rejeitada. Grupo de Cliente está sendo utilizado em Cliente!", false, true},
    {"cli_cli_av_codigo_fkey", "Exclusão Rejeitada. Área de Venda está sendo utilizada em Cliente!",
     false, true},
    {"par_parmuncod_fkey", "Exclusão Rejeitada. Município está sendo utilizado em Parceiros!",
     false, true},
    {"loc_locmuncod_fkey", "Exclusão Rejeitada. Município está sendo utilizado em Localidades!",
     false, true},
};

} // namespace

QString NomeTabelaUsuario(const QString &tabela)
{
    for (const TNomeTabela &n : NomesTabelas) {
        if (tabela.compare(QLatin1String(n.Tabela), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(n.Nome);
    }
    return tabela;
}

// Gives the text for a database refusal, or an empty one when the exception is no EDatabaseError
// or no rule fits. The rules run from the particular to the general: lost connection, lock and
// conflict between stations, named constraints, and last the SQLSTATE alone. Moving the general
// tests above the constraint table would hide its more precise texts.
QString TextoRecusaBanco(const Exception &e)
{
    const auto *d = dynamic_cast<const EDatabaseError *>(&e);
    if (!d)
        return QString();
    const QString estado = d->SqlState();
    if (ConexaoPerdida(e))
        return QStringLiteral("Perda de conexão.");
    if (estado == QLatin1String("55P03"))
        return QStringLiteral("Registro em uso por outra estação. Tente novamente.");
    // Two workstations writing the same rows at once (40P01, 40001).
    if (ConflitoEntreEstacoes(e))
        return QStringLiteral("Operação não concluída: outra estação alterava os mesmos "
                              "registros. Tente novamente.");
    // An invoice renumbered onto a number its partner already has under that series (a
    // refusal of anything but an insert: updates may reach the server inside a batch).
    if (d->ConstraintName() == QLatin1String("nf_numero_key") &&
        d->Command() != QLatin1String("insert"))
        return QStringLiteral("Já existe uma outra nota com mesmo Parceiro, Número e Série");
    // nf_numero_key is in this table too, but its row is reached only by inserts, as the test
    // above has answered the other commands.
    for (const TTextoRestricao &r : TextosRestricoes) {
        if (d->ConstraintName() != QLatin1String(r.Restricao))
            continue;
        // The row is passed over, not the refusal: a missing code under the same constraint goes
        // on to the 23503 texts below.
        if (r.SoEmUso && !d->Detail().contains(QLatin1String("still referenced")))
            continue;
        const QString texto = QString::fromUtf8(r.Texto);
        if (!r.ComValor)
            return texto;
        const QString valor = UltimoValorChave(d->Detail());
        // For a detail with the key "=(0100100)", cest_pkey puts 0100100 between its quotes;
        // el_pkey, having no %1, gets the value after its text.
        return texto.contains(QLatin1String("%1")) ? texto.arg(valor) : texto + valor;
    }
    const QString tabela = NomeTabelaUsuario(d->TableName());
    // 23503 is a foreign key violation, raised both for a code that does not exist and for a row
    // still in use.
    if (estado == QLatin1String("23503")) {
        // The server names the referencing table in both directions; its detail says which
        // one it is and names the other table.
        const bool inexistente = d->Detail().contains(QLatin1String("is not present")) ||
                                 (!d->Detail().contains(QLatin1String("still referenced")) &&
                                  d->Command() == QLatin1String("insert"));
        // When the detail has neither phrase, the command decides: an insert is read as naming a
        // missing row.
        if (inexistente) {
            // The detail's last quoted name is the table where the code was sought: 'is not
            // present in table "cli"' gives "Código informado não cadastrado em Clientes."
            QString registro = UltimoNomeEntreAspas(d->Detail());
            if (registro.isEmpty())
                registro = d->TableName();
            return QStringLiteral("Código informado não cadastrado em ") +
                   NomeTabelaUsuario(registro) + QStringLiteral(".");
        }
        // Here the table named by the server is the one that still refers to the row. Whatever is
        // not an update is worded as a deletion.
        return (d->Command() == QLatin1String("update") ? QStringLiteral("Alteração Rejeitada.")
                                                        : QStringLiteral("Exclusão Rejeitada.")) +
               QStringLiteral(" Registro está sendo utilizado em ") + tabela + QStringLiteral("!");
    }
    // 23505 is a duplicate key; a constraint with a text of its own in the table above never gets
    // this far.
    if (estado == QLatin1String("23505"))
        return QStringLiteral("Registro já cadastrado em ") + tabela + QStringLiteral(".");
    if (estado == QLatin1String("23502"))
        return QStringLiteral("É obrigatório o preenchimento do campo \"") +
               d->ColumnName().toUpper() + QStringLiteral("\" em ") + tabela + QStringLiteral(".");
    if (estado == QLatin1String("23514"))
        return QStringLiteral("Valor não permitido em ") + tabela + QStringLiteral(".");
    // A number beyond its column (integer out of range, numeric overflow): the server names
    // neither the table nor the column.
    if (estado == QLatin1String("22003"))
        return QStringLiteral("Valor fora do limite permitido para o campo.");
    return QString();
}

QString TextoExcecao(const Exception &e)
{
    const QString recusa = TextoRecusaBanco(e);
    if (!recusa.isEmpty())
        return recusa;
    // The data layer's own texts (a value or date a field refused …) in the program's
    // Portuguese, as the application's handler shows them.
    const TTraducaoExcecao traducao = TraduzExcecao(e.Message());
    return traducao.Conhecida ? traducao.Mensagem : e.Message();
}

bool ConexaoPerdida(const Exception &e)
{
    const auto *d = dynamic_cast<const EDatabaseError *>(&e);
    if (!d)
        return false;
    // Only a connection that was open can be lost (a failed first connect is no loss).
    if (!dbvux().Handle())
        return false;
    // Any one of three signs is enough: the exception's own mark, a SQLSTATE of class 08
    // (connection exceptions), or a connection found closed. Because of the last, any
    // EDatabaseError raised while an opened connection is down counts as a loss.
    return d->ConnectionLost() || d->SqlState().startsWith(QLatin1String("08")) ||
           !dbvux().Connected();
}

TEventosConexao &EventosConexao()
{
    // Built on the first call and then shared by all callers, so a handler set through the
    // returned reference is the one TrataPerdaConexao runs. Either handler may be left unset.
    static TEventosConexao eventos;
    return eventos;
}

bool TrataPerdaConexao(const Exception &e)
{
    // False leaves the error to the caller. True means it was dealt with here, whatever the answer
    // or the result of reconnecting, and need not be shown again.
    if (!ConexaoPerdida(e))
        return false;
    // The flag outlives the call: if another loss is reported while the question is still open, it
    // is swallowed instead of stacking a second question.
    static bool perguntando = false;
    if (perguntando)
        return true;
    perguntando = true;
    // The destructor lowers the flag on every way out, exceptions included; left raised, it would
    // silence all later losses.
    struct TFim
    {
        ~TFim() { perguntando = false; }
    } fim;
    if (EventosConexao().AoPerder)
        EventosConexao().AoPerder();
    if (MostraMensagem(QStringLiteral("Perda de conexão com o servidor.\r\nDeseja reconectar?"),
                       MENS_CONFIRMACAO) != mrYes)
        return true;
    try {
        TDatabase &banco = dbvux();
        // The lost session is closed before opening anew, and AoRestaurar runs only if Open did
        // not raise.
        banco.Close();
        banco.Open();
        if (EventosConexao().AoRestaurar)
            EventosConexao().AoRestaurar();
    } catch (const Exception &) {
        MostraMensagem(QStringLiteral("Não conseguiu conectar ao servidor."), MENS_ADVERTENCIA);
    }
    return true;
}

void MostraTextoExcecao(const Exception &e)
{
    // This must come before TextoExcecao, which would give a loss only its short text and no
    // chance to reconnect.
    if (TrataPerdaConexao(e))
        return;
    MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
}

bool PercentualDescontoValido(double percentual)
{
    return percentual >= 0 && percentual <= 100;
}

QString MensagemPercentualDesconto(const QString &nome)
{
    // The limits are written out in the text, so they must change together with
    // PercentualDescontoValido.
    return QStringLiteral("O valor de: ") + nome +
           QStringLiteral(" deve estar entre 0,00 e 100,00.");
}

void Validar::CampoPercentualDesconto(TField &campo, const QString &nome)
{
    // A Null field passes; whether it must be filled is for CampoPreenchido to say. The empty
    // message makes Falha use the standard text.
    if (!campo.IsNull() && !PercentualDescontoValido(campo.AsFloat()))
        Falha(campo, QString(),
              MensagemPercentualDesconto(nome.isEmpty() ? campo.DisplayLabel() : nome));
}

void Validar::EditPercentualDesconto(TCustomEdit *edit, const QString &nome, bool foco)
{
    Q_ASSERT(edit);
    if (!PercentualDescontoValido(ExtraiValor(edit->Text())))
        FalhaEdit(edit, QString(), MensagemPercentualDesconto(nome), foco);
}

void LimitaPercentualDesconto(TField &campo)
{
    // The earlier handler is copied before being replaced and then called first, so its checks
    // still apply. Holding a reference to OnValidate instead would make the new handler call
    // itself without end.
    const TFieldNotifyEvent anterior = campo.OnValidate;
    campo.OnValidate = [anterior](TField &f) {
        if (anterior)
            anterior(f);
        // Refused as it is typed: the focus stays on the field's control.
        if (!f.IsNull() && !PercentualDescontoValido(f.AsFloat()))
            throw TExcecaoDataSet(MensagemPercentualDesconto(f.DisplayLabel()), false, &f);
    };
}
