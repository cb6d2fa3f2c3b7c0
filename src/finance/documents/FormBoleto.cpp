/*
 * Edits one Boleto record, with the return occurrences of its bank in a grid below. Two tables of
 * columns drive the constructor: their rows become fields of QueryCadastro, and the visible ones
 * also get a control on a page. Occurrences are typed in loose edits, checked by ValidaOcorrencia
 * and put into the cached QueryBolOcor by GravaOcorrencia. Posting the record applies both caches
 * in one transaction, while cancelling it drops the pending occurrences. Moving to another record
 * reopens the occurrences for that record's bank.
 */
#include "finance/documents/FormBoleto.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/listings/EstadoLookup.h"
#include "finance/documents/ModeloBoleto.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/Paths.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormBoleto> FormBoleto;

namespace {

// How a column is edited.
enum TTipoControle {
    tcEdit,
    tcMaiusculas, // upper case
    tcSimNao,     // "Sim" stores "S", "Não" stores "N"
    tcAmbiente,   // "Produção" stores "P", "Homologação" stores "H"
    tcSegredo,    // echoes as bullets; a button shows it while held
    tcMemo,
    tcMunicipio, // a municipality code with its look-up
    tcLogo,      // a path with the logo dialog
};

// One row serves two passes of the constructor: the first makes the field from coluna, tipo and
// tamanho, the second makes the control and finds its place. A plain column of the Boleto table
// needs just one more row here to be edited.
struct TColunaBoleto
{
    int pagina;        // 0 Cadastro … 5 Configurações de Email
    const char *grupo; // the group box of the page ("" none)
    const char *coluna;
    TFieldType tipo;
    // For strings this is the field's size and also the edit's maximum length. For other types it
    // is just the length: bolcedmuncod has 9, so its integer field gets size 0 and its edit takes
    // nine characters. 0 sets no limit. From 80 up the control takes a whole row of the grid.
    int tamanho;
    const char *rotulo;
    TTipoControle controle;
};

// The index is the pagina of TColunaBoleto. The loop that adds tabs starts at 1, since page 0 is
// the one the base class already has.
const char *const Paginas[] = {"Cadastro",
                               "Sacado / Avalista",
                               "Observações",
                               "Configurações de Remessa",
                               "Configurações de Retorno",
                               "Configurações de Email"};

// Every column of the record the screen edits, by page and group, in the order shown.
const TColunaBoleto ColunasBoleto[] = {
    {0, "", "bolcod", ftInteger, 0, "Código", tcEdit},
    {0, "", "boldes", ftString, 80, "Descrição", tcEdit},
    {0, "Banco", "bolcodban", ftInteger, 0, "Codigo do Banco ", tcEdit},
    {0, "Banco", "boldesban", ftString, 40, "Descrição do Banco ", tcEdit},
    {0, "Banco", "boldiretorio", ftString, 200, "Diretório", tcEdit},
    {0, "Cedente", "boldesced", ftString, 80, "Nome", tcEdit},
    {0, "Cedente", "bolagced", ftString, 10, "Agência do Cedente", tcEdit},
    {0, "Cedente", "boldvag", ftString, 1, "DV da Agência", tcEdit},
    {0, "Cedente", "bolccced", ftString, 10, "Conta C. do Cedente", tcEdit},
    {0, "Cedente", "boldvcc", ftString, 1, "DV da Conta", tcEdit},
    {0, "Cedente", "bolagcedcorr", ftString, 10, "Agência do Cedente Corr.", tcEdit},
    {0, "Cedente", "bolcccedcorr", ftString, 10, "Conta C. do Cedente Corr.", tcEdit},
    {0, "Cedente", "bolagceddes", ftString, 254, "Descrição da Agência", tcEdit},
    {0, "Cedente", "boldatacontrato", ftDateTime, 0, "Data. Contrato", tcEdit},
    {0, "Cedente", "bolnumcontrato", ftString, 254, "Num. Contrato", tcEdit},
    {0, "Cedente", "bolcedcnpjcpf", ftString, 18, "CNPJ", tcEdit},
    {0, "Cedente", "bolcedmuncod", ftInteger, 9, "Cidade", tcMunicipio},
    {0, "Cedente", "bolcedcep", ftString, 10, "CEP", tcEdit},
    {0, "Cedente", "bolcedrua", ftString, 80, "Endereço", tcMaiusculas},
    {0, "Cedente", "bolcedbai", ftString, 40, "Bairro", tcMaiusculas},
    {0, "Boleto", "boljuros", ftFloat, 0, "Juros %", tcEdit},
    {0, "Boleto", "bolmulta", ftFloat, 0, "Multa %", tcEdit},
    {0, "Boleto", "boldiasprot", ftInteger, 0, "Dias para Protesto", tcEdit},
    {0, "Boleto", "bolconv", ftString, 254, "Convênio", tcEdit},
    {0, "Boleto", "boldbase", ftDate, 0, "Data Base", tcEdit},
    {0, "Boleto", "bolsacaval", ftString, 80, "Sacador Avalista", tcEdit},
    {0, "Boleto", "bollocalpag", ftString, 80, "Descricao do Local de Pagamento", tcEdit},
    {0, "Boleto", "bolnn", ftString, 254, "Nosso Número", tcEdit},
    {0, "Boleto", "bolnumarq", ftInteger, 0, "Número do Arquivo", tcEdit},
    {0, "Boleto", "bolcart", ftString, 4, "Carteira", tcEdit},
    {0, "Boleto", "bolcodigoempresa", ftString, 254, "Cód. Empresa", tcEdit},
    {0, "Boleto", "bol_arq_logo", ftString, 254, "LogoMarca", tcLogo},
    {0, "Boleto", "bol_esp_doc", ftString, 4, "Espécie", tcEdit},
    {1, "Cedente", "bolsacnomeavalista", ftString, 120, "Nome", tcEdit},
    {1, "Cedente", "bolsaccnpjcpf", ftString, 18, "CNPJ", tcEdit},
    {1, "Cedente", "bolsacmuncod", ftInteger, 9, "Cidade", tcMunicipio},
    {1, "Cedente", "bolsaccep", ftString, 10, "CEP", tcEdit},
    {1, "Cedente", "bolsacrua", ftString, 80, "Endereço", tcMaiusculas},
    {1, "Cedente", "bolsacbai", ftString, 40, "Bairro", tcMaiusculas},
    {2, "", "bollin1", ftString, 80, "", tcEdit},
    {2, "", "bollin2", ftString, 80, "", tcEdit},
    {2, "", "bollin3", ftString, 80, "", tcEdit},
    {2, "", "bollin4", ftString, 80, "", tcEdit},
    {2, "", "bollin5", ftString, 80, "", tcEdit},
    {2, "", "bollin6", ftString, 80, "", tcEdit},
    {2, "", "bol_exibe_mens_padrao", ftString, 1, "Exibe mensagens padrão", tcSimNao},
    {3, "Remessa (CNAB 240)", "bol_cnab_modalidade", ftString, 2, "Modalidade", tcEdit},
    {3, "Remessa (CNAB 240)", "bol_cnab_cadas_titulo_banco", ftString, 2,
     "Cadastramento do Título no Banco", tcEdit},
    {3, "Remessa (CNAB 400)", "bol_cnab_ocorrencia", ftString, 2, "Ocorrência", tcEdit},
    {3, "Remessa (CNAB 400)", "bol_cnab_instrucao_1", ftString, 2, "Instrução 1", tcEdit},
    {3, "Remessa (CNAB 400)", "bol_cnab_instrucao_2", ftString, 2, "Instrução 2", tcEdit},
    {3, "WebService", "bolclientid", ftString, 254, "Client ID", tcEdit},
    {3, "WebService", "bolclientsecret", ftString, 255, "Client Secret", tcSegredo},
    {3, "WebService", "bolscope", ftString, 254, "Scope", tcEdit},
    {3, "WebService", "bolkeyuser", ftString, 254, "KeyUser", tcEdit},
    {3, "WebService", "boldir", ftString, 120, "Dir. arquivo remessa", tcEdit},
    {3, "WebService", "boldircertificadoapi", ftString, 200, "Dir. Certificado Api", tcEdit},
    {3, "WebService", "boldirchaveprivadaapi", ftString, 200, "Dir. Chave Privada Api", tcEdit},
    {3, "WebService", "bolchavepix", ftString, 120, "Chave Pix", tcEdit},
    {3, "WebService", "bolindicadorpix", ftString, 1, "Indicador Pix", tcSimNao},
    {3, "WebService", "bolambiente", ftString, 1, "Ambiente", tcAmbiente},
    {3, "WebService", "bolusaws", ftString, 1, "Usa WebService", tcSimNao},
    {4, "", "bolusaocor09", ftString, 1, "Estorna documento com ocorrencia 09", tcSimNao},
    {4, "", "boldiasbaixa", ftInteger, 0, "Dias para baixa (D + X)", tcEdit},
    {4, "", "bollancajuros", ftString, 1, "Lança juros", tcSimNao},
    {4, "", "bollancvlliq", ftString, 1, "Lança valor liquido", tcSimNao},
    {4, "", "bollancaiof", ftString, 1, "Lança IOF", tcSimNao},
    {5, "Dados para envio de Email", "bol_email_smtp", ftString, 254, "Host", tcEdit},
    {5, "Dados para envio de Email", "bol_email_porta_smtp", ftInteger, 0, "Porta ", tcEdit},
    {5, "Dados para envio de Email", "bol_email_usuario", ftString, 254, "Usuário", tcEdit},
    {5, "Dados para envio de Email", "bol_email_nome", ftString, 254, "De", tcEdit},
    {5, "Dados para envio de Email", "bol_email_senha", ftString, 254, "Senha", tcSegredo},
    {5, "Dados para envio de Email", "bol_email_usa_ssl", ftString, 1, "SSL", tcSimNao},
    {5, "Dados para envio de Email", "bol_email_usa_aut", ftString, 1, "TLS", tcSimNao},
    {5, "Dados para envio de Email", "bol_email_titulo", ftString, 254, "Assunto", tcEdit},
    {5, "Dados para envio de Email", "bol_email_text", ftString, 254, "Mensagem", tcMemo},
};

// Columns no control edits: stored as read, written back unchanged.
const TColunaBoleto ColunasOcultas[] = {
    {-1, "", "bolaceite", ftString, 3, "", tcEdit},
    {-1, "", "bolrespnome", ftString, 254, "", tcEdit},
    {-1, "", "bolrespprofissao", ftString, 254, "", tcEdit},
    {-1, "", "bolrespestcivil", ftString, 254, "", tcEdit},
    {-1, "", "bolrespreside", ftString, 254, "", tcEdit},
    {-1, "", "bolrespidentidade", ftString, 254, "", tcEdit},
    {-1, "", "bolresporgemissor", ftString, 254, "", tcEdit},
    {-1, "", "bolrespcpf", ftString, 254, "", tcEdit},
    {-1, "", "bol_usa_rateio_boleto", ftString, 1, "", tcEdit},
};

// Secrets, addresses, paths and the e-mail's texts are kept as typed: the screen's upper case
// would spoil them.
const QList<QLatin1String> ColunasComoDigitadas{QLatin1String("boldiretorio"),
                                                QLatin1String("bol_arq_logo"),
                                                QLatin1String("bolclientid"),
                                                QLatin1String("bolclientsecret"),
                                                QLatin1String("bolscope"),
                                                QLatin1String("bolkeyuser"),
                                                QLatin1String("boldir"),
                                                QLatin1String("boldircertificadoapi"),
                                                QLatin1String("boldirchaveprivadaapi"),
                                                QLatin1String("bolchavepix"),
                                                QLatin1String("bol_email_smtp"),
                                                QLatin1String("bol_email_usuario"),
                                                QLatin1String("bol_email_nome"),
                                                QLatin1String("bol_email_senha"),
                                                QLatin1String("bol_email_titulo"),
                                                QLatin1String("bol_email_text")};

const QString SQLDescricaoCarteira =
    QStringLiteral("select cart_descricao from carteiras where cart_codigo=:0");

// These edits are bound to no field. What is typed stays in them until GravaOcorrencia copies it
// to QueryBolOcor, which lets ValidaOcorrencia refuse a half-filled row before the query is
// touched. maximo follows the size of the matching field, such as 2 for bo_ocorrencia and 250 for
// bo_descricao.
TEdit *EditOcorrencia(QWidget *pai, const char *nome, int maximo)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetMaxLength(maximo);
    e->OnEnter = [](QObject *s) { DestacaControle(s); };
    e->OnExit = [](QObject *s) { RestauraCorControle(s); };
    return e;
}

// A button that shows a secret edit's text only while it is held.
TSpeedButton *BotaoMostraSegredo(QWidget *pai, const QString &nome, TDBEdit *edit)
{
    auto *b = new TSpeedButton(pai);
    b->SetName(nome);
    b->SetCaption(QStringLiteral("Ver"));
    b->SetHint(QStringLiteral("Mostrar enquanto pressionado"));
    b->SetTabStop(false);
    // The edit is the context object of both connections, so Qt drops them when the edit is
    // destroyed and the captured pointer is not used afterwards.
    QObject::connect(b, &QToolButton::pressed, edit,
                     [edit] { edit->setEchoMode(QLineEdit::Normal); });
    QObject::connect(b, &QToolButton::released, edit,
                     [edit] { edit->setEchoMode(QLineEdit::Password); });
    return b;
}

} // namespace

TFormBoleto::TFormBoleto(QWidget *parent) : TFormBaseCadastro(parent)
{
    setObjectName(QStringLiteral("FormBoleto"));
    SetCaption(QStringLiteral("Configurações de Boletos"));
    PanelTitulo->SetCaption(QStringLiteral("CONFIGURAÇÕES DE BOLETOS"));
    resize(900, 680);

    QueryCadastro->SQL().SetText(QStringLiteral("select * from Boleto where bolcod= :0"));
    // Runs for the hidden columns too, so they are fields of the record although no control shows
    // them. An integer's tamanho is dropped here because it just limits its edit: bolcedmuncod
    // passes 0, boldes passes 80.
    const auto adiciona = [this](const TColunaBoleto &c) {
        const int tamanho = c.tipo == ftString ? c.tamanho : 0;
        QueryCadastro->AddField(QString::fromLatin1(c.coluna), c.tipo, tamanho)
            .SetDisplayLabel(Txt(c.rotulo).trimmed());
    };
    for (const TColunaBoleto &c : ColunasBoleto)
        adiciona(c);
    for (const TColunaBoleto &c : ColunasOcultas)
        adiciona(c);

    // The pages after "Cadastro", and one layout of groups per page.
    QList<QWidget *> paginas{CamposCadastro()};
    // Pages are added in the order of Paginas, so paginas[i] is the tab for pagina i. The casts
    // below rely on this: entries 1 to 5 come from AddPage and are TTabSheet, while entry 0 comes
    // from the base class and is not cast.
    for (int i = 1; i < 6; ++i) {
        TTabSheet *aba = PageControl2->AddPage(Txt(Paginas[i]));
        paginas << aba;
    }
    TabSacado = static_cast<TTabSheet *>(paginas[1]);
    TabObs = static_cast<TTabSheet *>(paginas[2]);
    TabRemessa = static_cast<TTabSheet *>(paginas[3]);
    TabRetorno = static_cast<TTabSheet *>(paginas[4]);
    TabEmail = static_cast<TTabSheet *>(paginas[5]);
    TabSacado->SetName(QStringLiteral("TabSacado"));
    TabObs->SetName(QStringLiteral("TabObs"));
    TabRemessa->SetName(QStringLiteral("TabRemessa"));
    TabRetorno->SetName(QStringLiteral("TabRetorno"));
    TabEmail->SetName(QStringLiteral("TabEmail"));
    QList<QVBoxLayout *> raizes;
    for (QWidget *p : paginas)
        raizes << new QVBoxLayout(p);

    struct TGrade
    {
        QGridLayout *grade;
        int linha = 0;
        int coluna = 0;
    };
    QHash<QString, TGrade> grades;
    // Finds the grid for a page and group, or creates it at the first row that asks for it, so the
    // order of the table is also the order of the boxes. The key needs the page as well: 0|Cedente
    // and 1|Cedente are two boxes on different tabs.
    const auto grade = [&](int pagina, const char *grupo) -> TGrade & {
        const QString chave = QString::number(pagina) + u'|' + Txt(grupo);
        auto achada = grades.find(chave);
        if (achada != grades.end())
            return *achada;
        QWidget *pai = paginas[pagina];
        QWidget *caixa = pai;
        if (*grupo) {
            auto *gb = new TGroupBox(Txt(grupo), pai);
            raizes[pagina]->addWidget(gb);
            caixa = gb;
        }
        auto *g = new QGridLayout;
        if (*grupo)
            caixa->setLayout(g);
        else
            raizes[pagina]->addLayout(g);
        return *grades.insert(chave, TGrade{g});
    };

    int linhaObs = 0;
    for (const TColunaBoleto &c : ColunasBoleto) {
        // The reference points into the hash, and a later insert may move its entries. It is used
        // just until the end of this turn, and grade is called once a turn.
        TGrade &g = grade(c.pagina, c.grupo);
        // A grid already placed in a layout reports the widget above it, the group box or the
        // page. The control needs that widget as its parent so that showing, enabling and deletion
        // follow the box.
        QWidget *pai = g.grade->parentWidget() ? g.grade->parentWidget() : paginas[c.pagina];
        const QString coluna = QString::fromLatin1(c.coluna);
        QWidget *controle = nullptr;
        QWidget *celula = nullptr; // what goes into the grid (the control or a row of them)
        QHBoxLayout *linha = nullptr;
        switch (c.controle) {
        case tcSimNao:
        case tcAmbiente: {
            auto *combo = new TDBComboBox(pai);
            combo->SetName(QStringLiteral("DBCombo_") + coluna);
            combo->SetStyle(csDropDownList);
            combo->SetDataSource(DsCadastro);
            combo->SetDataField(coluna);
            if (c.controle == tcSimNao) {
                combo->Items().SetText(QStringLiteral("Sim\nNão"));
                combo->SetValues({QStringLiteral("S"), QStringLiteral("N")});
            } else {
                combo->Items().SetText(QStringLiteral("Produção\nHomologação"));
                combo->SetValues({QStringLiteral("P"), QStringLiteral("H")});
            }
            combo->OnEnter = [](QObject *s) { DestacaControle(s); };
            combo->OnExit = [](QObject *s) { RestauraCorControle(s); };
            controle = celula = combo;
            break;
        }
        case tcMemo: {
            auto *memo = new TDBMemo(pai);
            memo->SetName(QStringLiteral("DBMemoEmailTexto"));
            memo->SetDataSource(DsCadastro);
            memo->SetDataField(coluna);
            DBMemoEmailTexto = memo;
            controle = celula = memo;
            break;
        }
        default: {
            // A municipality's lookup takes its edit's enter and exit.
            TDBEdit *edit = Coluna(pai, c.coluna, c.coluna, c.controle != tcMunicipio);
            if (c.tamanho > 0)
                edit->SetMaxLength(c.tamanho);
            controle = celula = edit;
            if (c.controle == tcMaiusculas)
                edit->SetCharCase(ecUpperCase);
            if (c.controle == tcSegredo) {
                edit->SetPasswordChar(u'*');
                // Two columns are tcSegredo, and this test picks the members to fill. Anything but
                // bolclientsecret lands in the members of the e-mail password, so a third secret
                // column would need a case of its own.
                const bool segredo = coluna == QLatin1String("bolclientsecret");
                TSpeedButton *b = BotaoMostraSegredo(pai,
                                                     segredo ? QStringLiteral("SbMostraSecret")
                                                             : QStringLiteral("SbMostraSenha"),
                                                     edit);
                (segredo ? DBEditClientSecret : DBEditEmailSenha) = edit;
                (segredo ? SbMostraSecret : SbMostraSenha) = b;
                linha = LinhaControles({edit, b});
            }
            if (c.controle == tcMunicipio) {
                // The same choice for the two municipality columns: bolcedmuncod fills the Ced
                // members, bolsacmuncod the Sac ones. FormCreate needs all six to attach the
                // look-ups.
                const bool cedente = coluna == QLatin1String("bolcedmuncod");
                edit->setMaximumWidth(90);
                TSpeedButton *b = NovoBotaoLista(pai, cedente ? "bbCedMun" : "bbSacMun",
                                                 QStringLiteral("Listagem de Municípios"));
                TEdit *des = NovaDescricao(pai, cedente ? "EditCedMunDes" : "EditSacMunDes");
                (cedente ? DBEditCedMunCod : DBEditSacMunCod) = edit;
                (cedente ? bbCedMun : bbSacMun) = b;
                (cedente ? EditCedMunDes : EditSacMunDes) = des;
                linha = LinhaControles({edit, b, des});
            }
            if (c.controle == tcLogo) {
                DBEditLogo = edit;
                bbLogo = new TSpeedButton(pai);
                bbLogo->SetName(QStringLiteral("bbLogo"));
                bbLogo->SetCaption(QStringLiteral("..."));
                bbLogo->SetEnabled(false);
                linha = LinhaControles({edit, bbLogo});
            }
            break;
        }
        }
        if (c.pagina == 5)
            email_ << controle;
        if (ColunasComoDigitadas.contains(QLatin1String(c.coluna)))
            comoDigitado_ << controle;
        // Indexed by column name for ControleColuna and for the members picked out after the loop.
        // The second edit of bolagceddes is not inserted, so that name keeps leading to the first
        // one.
        colunas_.insert(coluna, controle);

        // Two label–control pairs a row; the long ones take the whole row.
        const bool larga = c.controle == tcMemo || c.controle == tcMunicipio ||
                           c.controle == tcLogo || c.tamanho >= 80 || c.pagina == 2;
        // Traced on page 0: bolcod takes columns 0 and 1 of row 0 and leaves coluna at 2. boldes
        // has size 80, so it is wide; the half-used row is closed, and boldes goes to row 1 with
        // its control spanning columns 1 to 3. The next control of that grid would start at row 2.
        if (larga && g.coluna != 0) {
            ++g.linha;
            g.coluna = 0;
        }
        // bollin1 to bollin6 have no label and are shown as Linha 1 to Linha 6.
        // bol_exibe_mens_padrao, on the same page, has one and takes the other branch without
        // moving the counter.
        if (c.pagina == 2 && !*c.rotulo) {
            g.grade->addWidget(new TLabel(QStringLiteral("Linha %1").arg(++linhaObs), pai), g.linha,
                               0);
        } else {
            auto *rotulo = new TLabel(Txt(c.rotulo), pai);
            rotulo->setBuddy(controle);
            g.grade->addWidget(rotulo, g.linha, g.coluna);
        }
        if (linha)
            g.grade->addLayout(linha, g.linha, g.coluna + 1, 1, larga ? 3 : 1);
        else
            g.grade->addWidget(celula, g.linha, g.coluna + 1, 1, larga ? 3 : 1);
        if (larga || g.coluna == 2) {
            ++g.linha;
            g.coluna = 0;
        } else {
            g.coluna = 2;
        }
        if (coluna == QLatin1String("bolagceddes")) {
            // The same column again, under "Código de transmissão".
            if (g.coluna != 0) {
                ++g.linha;
                g.coluna = 0;
            }
            TDBEdit *transmissao = Coluna(pai, "DBEditCodTransmissao", "bolagceddes");
            transmissao->SetMaxLength(254);
            g.grade->addWidget(new TLabel(QStringLiteral("Código de transmissão"), pai), g.linha,
                               0);
            g.grade->addWidget(transmissao, g.linha, 1, 1, 3);
            ++g.linha;
        }
    }
    // The static casts hold because these four rows are tcEdit, which creates a TDBEdit. Turning
    // one of them into a combo or memo in the table would make its cast invalid.
    DBEditBolCod = static_cast<TDBEdit *>(colunas_.value(QStringLiteral("bolcod")));
    DBEditBolCod->SetReadOnly(true);
    DBEditBolCod->SetTabStop(false);
    DBEditBolDes = static_cast<TDBEdit *>(colunas_.value(QStringLiteral("boldes")));
    DBEditCodBan = static_cast<TDBEdit *>(colunas_.value(QStringLiteral("bolcodban")));
    DBEditDesBan = static_cast<TDBEdit *>(colunas_.value(QStringLiteral("boldesban")));
    for (QWidget *p : paginas.mid(1))
        static_cast<QVBoxLayout *>(p->layout())->addStretch(1);

    // The return occurrences of the record's bank.
    QueryBolOcor = new TQuery(&dbvux(), this);
    QueryBolOcor->setObjectName(QStringLiteral("QueryBolOcor"));
    QueryBolOcor->SQL().SetText(QStringLiteral(
        "select bo_ban_codigo,bo_ocorrencia,bo_carteira,bo_descricao,bo_cartfeldor,bo_baixa,"
        "bo_sta,bo_lanc_caixa from Boleto_ocorrencia where bo_ban_codigo = :0 order by "
        "bo_ocorrencia,bo_carteira"));
    NovoCampo(QueryBolOcor, "bo_ban_codigo", ftInteger, 0, QStringLiteral("Banco"));
    NovoCampo(QueryBolOcor, "bo_ocorrencia", ftString, 2, QStringLiteral("Ocorrência"));
    NovoCampo(QueryBolOcor, "bo_carteira", ftString, 2, QStringLiteral("Carteira"));
    NovoCampo(QueryBolOcor, "bo_descricao", ftString, 250, QStringLiteral("Descrição"));
    NovoCampo(QueryBolOcor, "bo_cartfeldor", ftInteger, 0, QStringLiteral("Carteira Feldor"));
    NovoCampo(QueryBolOcor, "bo_baixa", ftString, 1, QStringLiteral("Baixa Doc"));
    NovoCampo(QueryBolOcor, "bo_sta", ftString, 2, QStringLiteral("Status"));
    NovoCampo(QueryBolOcor, "bo_lanc_caixa", ftString, 1, QStringLiteral("Lanc Caixa"));
    QueryBolOcor->AddCalcField(QStringLiteral("cart_des"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    QueryBolOcor->OnCalcFields = {this, &TFormBoleto::QueryBolOcorCalcFields};
    // Changes to occurrences stay in memory until QueryCadastroAfterPost applies them with the
    // record. Without the cache, a row confirmed in the edits would reach the table even if the
    // record were then cancelled.
    QueryBolOcor->SetCachedUpdates(true);
    UsBolOcor = new TUpdateSQL(this);
    UsBolOcor->setObjectName(QStringLiteral("UsBolOcor"));
    // The OLD_ parameters carry the values as they were read, so a row is still found after
    // AtualizaBancoOcorrencias or GravaOcorrencia gives it another bank. With the new values the
    // update would look for a key the table does not have yet.
    const QString chave = QStringLiteral(
        " where bo_ban_codigo = :OLD_bo_ban_codigo and bo_ocorrencia = :OLD_bo_ocorrencia and "
        "bo_carteira = :OLD_bo_carteira");
    UsBolOcor->InsertSQL().SetText(QStringLiteral(
        "insert into boleto_ocorrencia (bo_ban_codigo, bo_ocorrencia, bo_carteira, "
        "bo_descricao, bo_cartfeldor, bo_baixa, bo_sta, bo_lanc_caixa) values (:bo_ban_codigo, "
        ":bo_ocorrencia, :bo_carteira, :bo_descricao, :bo_cartfeldor, :bo_baixa, :bo_sta, "
        ":bo_lanc_caixa)"));
    UsBolOcor->ModifySQL().SetText(
        QStringLiteral("update boleto_ocorrencia set bo_ban_codigo = :bo_ban_codigo, "
                       "bo_ocorrencia = :bo_ocorrencia, bo_carteira = :bo_carteira, "
                       "bo_descricao = :bo_descricao, bo_cartfeldor = :bo_cartfeldor, bo_baixa "
                       "= :bo_baixa, bo_sta = :bo_sta, bo_lanc_caixa = :bo_lanc_caixa") +
        chave);
    UsBolOcor->DeleteSQL().SetText(QStringLiteral("delete from boleto_ocorrencia") + chave);
    QueryBolOcor->SetUpdateObject(UsBolOcor);
    DsBolOcor = new TDataSource(this);
    DsBolOcor->setObjectName(QStringLiteral("DsBolOcor"));
    DsBolOcor->SetDataSet(QueryBolOcor);

    QWidget *cadastro = paginas[0];
    GBBolOcorr = new TGroupBox(QStringLiteral("Ocorrências de Retorno"), cadastro);
    GBBolOcorr->SetName(QStringLiteral("GBBolOcorr"));
    GBBolOcorr->SetEnabled(false);
    EditOcorr = EditOcorrencia(GBBolOcorr, "EditOcorr", 2);
    EditCart = EditOcorrencia(GBBolOcorr, "EditCart", 2);
    EditOcorrDes = EditOcorrencia(GBBolOcorr, "EditOcorrDes", 250);
    EditCartCod = new TEdit(GBBolOcorr);
    EditCartCod->SetName(QStringLiteral("EditCartCod"));
    EditCartCod->SetMaxLength(9);
    EditCartCod->setMaximumWidth(80);
    bbCartCod = NovoBotaoLista(GBBolOcorr, "bbCartCod", QStringLiteral("Listagem de Regionais"));
    // Disabling a parent widget disables its children, so this button needs no switching of its
    // own: the group box opens and closes with the record's editing.
    bbCartCod->SetEnabled(true);
    EditCartDes = NovaDescricao(GBBolOcorr, "EditCartDes");
    EditBaixa = EditOcorrencia(GBBolOcorr, "EditBaixa", 1);
    EditSta = EditOcorrencia(GBBolOcorr, "EditSta", 2);
    EditLanCx = EditOcorrencia(GBBolOcorr, "EditLanCx", 1);
    // FormKeyPress leaves this edit alone, so the upper case has to come from the edit itself. A
    // typed s becomes S, which ValidaOcorrencia requires.
    EditLanCx->SetCharCase(ecUpperCase);
    auto *go = new QGridLayout(GBBolOcorr);
    const QList<QPair<const char *, QWidget *>> itens{
        {"Ocorrencia", EditOcorr},   {"Carteira", EditCart},    {"Descrição", EditOcorrDes},
        {"Carteira Banco", nullptr}, {"Baixa Doc?", EditBaixa}, {"Sta", EditSta},
        {"Lanca Caixa?", EditLanCx}};
    for (int i = 0; i < itens.size(); ++i) {
        auto *rotulo = new TLabel(Txt(itens[i].first), GBBolOcorr);
        go->addWidget(rotulo, 0, i);
        if (itens[i].second) {
            rotulo->setBuddy(itens[i].second);
            go->addWidget(itens[i].second, 1, i);
        } else {
            rotulo->setBuddy(EditCartCod);
            go->addLayout(LinhaControles({EditCartCod, bbCartCod, EditCartDes}), 1, i);
        }
    }
    go->setColumnStretch(2, 2);
    go->setColumnStretch(3, 3);
    DBGridBolCorr = new TDBGrid(GBBolOcorr);
    DBGridBolCorr->SetName(QStringLiteral("DBGridBolCorr"));
    DBGridBolCorr->SetDataSource(DsBolOcor);
    DBGridBolCorr->SetReadOnly(true);
    for (const char *campo : {"bo_ocorrencia", "bo_carteira", "bo_descricao", "bo_cartfeldor",
                              "cart_des", "bo_baixa", "bo_sta", "bo_lanc_caixa"})
        AdicionaColuna(DBGridBolCorr, campo);
    go->addWidget(DBGridBolCorr, 2, 0, 1, static_cast<int>(itens.size()));
    raizes[0]->addWidget(GBBolOcorr, 1);

    EditOcorr->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaNumerica(k); };
    // This replaces the handler EditOcorrencia set, so EditCartExit has to restore the colour
    // itself.
    EditCart->OnExit = {this, &TFormBoleto::EditCartExit};
    EditLanCx->OnKeyPress = {this, &TFormBoleto::EditLanCxKeyPress};
    GBBolOcorr->OnExit = {this, &TFormBoleto::GBBolOcorrExit};
    DBGridBolCorr->OnDblClick = {this, &TFormBoleto::DBGridBolCorrDblClick};
    bbLogo->OnClick = {this, &TFormBoleto::bbLogoClick};
}

TFormBoleto::~TFormBoleto() = default;

// Binds an edit to a column of the record. When nome is the column's own name it gets a prefix, so
// bolcod makes DBEdit_bolcod. Another name, like DBEditCodTransmissao, is used as it stands, which
// lets one column have two edits with different names.
TDBEdit *TFormBoleto::Coluna(QWidget *pai, const char *nome, const char *campo, bool destaque)
{
    const QString n = QString::fromLatin1(nome);
    const QByteArray nomeEdit = n == QLatin1String(campo)
                                    ? QStringLiteral("DBEdit_%1").arg(n).toLatin1()
                                    : QByteArray(nome);
    return NovoDBEdit(pai, nomeEdit.constData(), DsCadastro, campo, 0, 0, destaque);
}

QWidget *TFormBoleto::ControleColuna(const QString &coluna) const
{
    return colunas_.value(coluna);
}

void TFormBoleto::FormCreate(QObject *sender)
{
    TFormBaseCadastro::FormCreate(sender);
    DefineModelo(ModeloBase::Criar<ModeloBoleto>(DsCadastro));
    PageControl2->SetActivePageIndex(0);
    // The portfolio look-up works on a loose edit, with SQL made from the table and column names
    // given here. The municipality ones also take QueryCadastro, since their codes are columns of
    // the record, and get their SQL from RetornaSQLMunicipio.
    auto *carteiras =
        TCriadorSQL::Create(QStringLiteral("carteiras"), QStringLiteral("cart_codigo"),
                            QStringLiteral("cart_descricao as descricao"), this);
    TCriadorLookup::Create(EditCartCod, {EditCartDes}, bbCartCod, carteiras->Callback());
    TCriadorLookup::CreateComDataSet(DBEditCedMunCod, {EditCedMunDes}, bbCedMun, QueryCadastro,
                                     &TFormBoleto::RetornaSQLMunicipio);
    TCriadorLookup::CreateComDataSet(DBEditSacMunCod, {EditSacMunDes}, bbSacMun, QueryCadastro,
                                     &TFormBoleto::RetornaSQLMunicipio);
}

// Serves both municipality edits. With tipo 1 it gives the select that describes a typed code,
// with tipo 2 the search by name, where :0 is a like pattern. Any other value leaves sql as the
// caller passed it.
void TFormBoleto::RetornaSQLMunicipio(QObject *, int tipo, QString &sql)
{
    if (tipo == 1)
        sql = QStringLiteral("select mundes,munufsigla from mun where muncod=:0");
    else if (tipo == 2)
        sql = QStringLiteral("select muncod,mundes,munufsigla from mun where mundes like :0 "
                             "order by mundes");
}

// Stores the chosen path, not the picture. The field can be assigned because the button is enabled
// just while the record is in edit; closing the dialog without a choice leaves the old path.
void TFormBoleto::bbLogoClick(QObject *)
{
    TOpenDialog dialogo;
    dialogo.Title = QStringLiteral("Selecione o Logo");
    dialogo.DefaultExt = QStringLiteral("*.bmp");
    dialogo.Filter = QStringLiteral("Arquivos BMP (*.bmp)|*.bmp|Todos os Arquivos (*.*)|*.*");
    dialogo.InitialDir = ProgramFolder();
    if (dialogo.Execute())
        QueryCadastro->FieldByName(QStringLiteral("bol_arq_logo")).SetAsString(dialogo.FileName);
}

// The base class runs first. The buttons and the occurrences box are bound to no field, so they do
// not follow the data source by themselves and are switched here with the record's edit state.
void TFormBoleto::DsCadastroStateChange(QObject *sender)
{
    TFormBaseCadastro::DsCadastroStateChange(sender);
    const bool editando = QueryCadastro->EmEdicao();
    bbLogo->SetEnabled(editando);
    bbCedMun->SetEnabled(editando);
    bbSacMun->SetEnabled(editando);
    GBBolOcorr->SetEnabled(editando);
    for (QWidget *w : email_) {
        if (auto *e = qobject_cast<TDBEdit *>(w))
            e->SetReadOnly(!editando);
        else if (auto *m = qobject_cast<TDBMemo *>(w))
            m->SetReadOnly(!editando);
    }
}

// Loads the occurrences of the record's bank. Rows belong to a bank and not to a record, so two
// records with the same bolcodban show the same ones. With the record closed or the bank empty the
// parameter is null, and since an SQL equality with null matches nothing, the query opens without
// rows yet active, ready for new ones.
void TFormBoleto::AbreOcorrencias()
{
    QueryBolOcor->Close();
    const TField *banco =
        QueryCadastro->Active() ? QueryCadastro->FindField(QStringLiteral("bolcodban")) : nullptr;
    QueryBolOcor->Params()[0].SetValue(banco ? banco->Value() : Variant());
    QueryBolOcor->Open();
}

void TFormBoleto::QueryCadastroAfterScroll(TDataSet &dataSet)
{
    TFormBaseCadastro::QueryCadastroAfterScroll(dataSet);
    AbreOcorrencias();
}

void TFormBoleto::QueryCadastroAfterCancel(TDataSet &dataSet)
{
    TFormBaseCadastro::QueryCadastroAfterCancel(dataSet);
    // Occurrences typed for the record given up go with it.
    if (QueryBolOcor->UpdatesPending())
        QueryBolOcor->CancelUpdates();
    LimpaOcorrencia();
    // After the cancel the record has its stored bank again, so this brings back the rows of that
    // bank even if another one had been typed.
    AbreOcorrencias();
}

// Writes the record and its occurrences in one transaction, and an exception in either leaves
// before Confirmar. The order counts: first the record, then its bank copied to the rows, then the
// rows.
void TFormBoleto::QueryCadastroAfterPost(TDataSet &dataSet)
{
    // A row still being edited is not in the cache yet, so it is posted first; otherwise the test
    // below could miss it.
    if (QueryBolOcor->State() == dsEdit || QueryBolOcor->State() == dsInsert)
        QueryBolOcor->Post();
    if (!dataSet.UpdatesPending() && !QueryBolOcor->UpdatesPending())
        return;
    // Read now, while the cache still tells a new record from a changed one.
    const bool inserido = dataSet.UpdateStatus() == usInserted;
    {
        TEscopoTransacao transacao(this);
        if (dataSet.UpdatesPending())
            QueryCadastro->ApplyUpdates();
        // Must come before the rows are applied, so that their inserts already carry the final
        // bank. It may itself create pending updates, which is why UpdatesPending is asked after
        // it and not reused from the test above.
        AtualizaBancoOcorrencias(inserido);
        if (QueryBolOcor->UpdatesPending())
            QueryBolOcor->ApplyUpdates();
        transacao.Confirmar();
    }
    // The caches are cleared after the transaction is confirmed, not before. An exception above
    // skips this, so the typed changes are still in memory for another try.
    QueryCadastro->CommitUpdates();
    QueryBolOcor->CommitUpdates();
    QueryCadastroAfterScroll(dataSet);
    if (Modelo())
        Modelo()->AposGravar(dataSet);
}

// Settles the bank of the rows just before saving. With todas, for a new record, the rows take the
// record's bank: those typed under bank 5 become 8 if the record ends with 8. When a saved record
// goes from 5 to 8, rows with 5 stay, and those holding 0, typed while no bank was given, become
// 8.
void TFormBoleto::AtualizaBancoOcorrencias(bool todas)
{
    const Variant banco =
        Variant(QueryCadastro->FieldByName(QStringLiteral("bolcodban")).AsInteger());
    TField &campo = QueryBolOcor->FieldByName(QStringLiteral("bo_ban_codigo"));
    QueryBolOcor->DisableControls();
    try {
        for (QueryBolOcor->First(); !QueryBolOcor->Eof(); QueryBolOcor->Next()) {
            // A record already saved keeps its bank's rows; only rows typed without a bank
            // take the one it has now.
            if (!todas && campo.AsInteger() != 0)
                continue;
            if (campo.Value() == banco)
                continue;
            QueryBolOcor->Edit();
            campo.SetValue(banco);
            QueryBolOcor->Post();
        }
    } catch (...) {
        // Controls must be enabled again on failure as well, or the grid would stop showing
        // changes. The exception then goes on to QueryCadastroAfterPost, which does not confirm.
        QueryBolOcor->EnableControls();
        throw;
    }
    QueryBolOcor->EnableControls();
}

void TFormBoleto::LimpaOcorrencia()
{
    for (TEdit *e : {EditOcorr, EditCart, EditOcorrDes, EditCartCod, EditCartDes, EditBaixa,
                     EditSta, EditLanCx})
        e->Clear();
}

// Leaving the box discards a row that was not confirmed: it is Enter in EditLanCx that sends the
// edits to the query.
void TFormBoleto::GBBolOcorrExit(QObject *)
{
    LimpaOcorrencia();
}

void TFormBoleto::EditCartExit(QObject *sender)
{
    RestauraCorControle(sender);
    CarregaOcorrencia();
}

// Runs when EditCart is left, the point where both halves of the key are typed. If the pair is not
// in the list it returns without a message, and the user goes on filling in a new row. If it is,
// the user chooses to change it, delete it or give up.
void TFormBoleto::CarregaOcorrencia()
{
    if (EditOcorr->Text().trimmed().isEmpty() || EditCart->Text().trimmed().isEmpty())
        return;
    if (!QueryBolOcor->Active() ||
        !QueryBolOcor->Locate(
            QStringLiteral("bo_ocorrencia;bo_carteira"),
            VarArrayOf({EditOcorr->Text().trimmed(), EditCart->Text().trimmed()})))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        // Copies from the row Locate has just made current. That row is not put in edit here:
        // GravaOcorrencia looks it up again by the pair in the edits when the user confirms, so a
        // pair changed meanwhile to one not listed adds a row instead.
        const auto texto = [this](const char *c) {
            return QueryBolOcor->FieldByName(QString::fromLatin1(c)).AsString();
        };
        EditOcorr->SetText(texto("bo_ocorrencia"));
        EditCart->SetText(texto("bo_carteira"));
        EditOcorrDes->SetText(texto("bo_descricao"));
        EditCartCod->SetText(texto("bo_cartfeldor"));
        EditCartDes->SetText(VarToStr(
            RetornaValorSQL(SQLDescricaoCarteira,
                            QueryBolOcor->FieldByName(QStringLiteral("bo_cartfeldor")).Value())));
        EditBaixa->SetText(texto("bo_baixa"));
        EditSta->SetText(texto("bo_sta"));
        EditLanCx->SetText(texto("bo_lanc_caixa"));
        EditOcorr->SetFocus();
    } else if (resposta == QLatin1String("mrExcluir")) {
        // Removes the row from the cache; the row in the table goes when the record is posted, and
        // cancelling the record brings it back.
        QueryBolOcor->Delete();
        LimpaOcorrencia();
    } else {
        LimpaOcorrencia();
    }
}

void TFormBoleto::EditLanCxKeyPress(QObject *, QChar &key)
{
    FiltraTeclaLetras(key);
    // Enter in the last edit confirms the row. The key is cleared first, so that nothing after
    // this handler acts on the same Enter.
    if (key == QChar(13) && EditLanCx->hasFocus()) {
        key = QChar();
        ConfirmaOcorrencia();
    }
}

void TFormBoleto::FormKeyPress(QObject *sender, QChar &key)
{
    // EditLanCx gives Enter a meaning of its own, so the base class must not act on it as well.
    if (EditLanCx->hasFocus())
        return;
    // The columns kept as typed take only the screen's Enter.
    if (comoDigitado_.contains(ActiveControl()) && key != QChar(13))
        return;
    TFormBaseCadastro::FormKeyPress(sender, key);
}

// Checks the edits in the order they stand on screen and stops at the first refusal, with the
// message shown and the focus on the edit to correct. It may also change EditSta, so
// GravaOcorrencia has to read the edits after this and not before.
bool TFormBoleto::ValidaOcorrencia()
{
    const auto recusa = [](const QString &texto, TEdit *edit) {
        MostraMensagem(texto, MENS_ADVERTENCIA);
        edit->SetFocus();
        return false;
    };
    if (EditOcorr->Text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe a Ocorrencia."), EditOcorr);
    if (EditCart->Text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe a Carteira da Ocorrência."), EditCart);
    if (EditOcorrDes->Text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe a Descrição da Ocorrência."), EditOcorrDes);
    // The internal portfolio must be one of the program's (a whole number with its row).
    bool numero = false;
    const int carteira = EditCartCod->Text().trimmed().toInt(&numero);
    // toInt sets numero to false for empty text or for something like 12a, and then the condition
    // ends without asking the database. A number such as 7 passes if carteiras has a row with
    // cart_codigo 7.
    if (!numero || !ExisteRegistroSQL(QStringLiteral("select cart_codigo from carteiras where "
                                                     "cart_codigo = :0"),
                                      Variant(carteira)))
        return recusa(QStringLiteral("Informe a Carteira interna do sistema Orvalek que será "
                                     "aplicada ao documento."),
                      EditCartCod);
    const QString baixa = EditBaixa->Text().trimmed();
    if (baixa != QLatin1String("S") && baixa != QLatin1String("N"))
        return recusa(QStringLiteral("Informe se essa Ocorrência Baixa o documento S/N."),
                      EditBaixa);
    // With S in EditBaixa the status becomes BA, replacing whatever was typed. This stands before
    // the empty test, so a blank status then passes instead of being refused.
    if (baixa == QLatin1String("S"))
        EditSta->SetText(QStringLiteral("BA"));
    if (EditSta->Text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o Status futuro do documento quando atingido por "
                                     "essa Ocorrência."),
                      EditSta);
    const QString caixa = EditLanCx->Text().trimmed();
    if (caixa != QLatin1String("S") && caixa != QLatin1String("N"))
        return recusa(QStringLiteral("Informe se essa Ocorrência Lança no caixa S/N."), EditLanCx);
    return true;
}

// Expects edits that ValidaOcorrencia has accepted. The pair of occurrence and portfolio decides:
// with 06 and 17 already in the list, that row is edited; otherwise a row is appended. Confirming
// the same pair twice therefore does not make two rows.
void TFormBoleto::GravaOcorrencia()
{
    const QString ocorrencia = EditOcorr->Text().trimmed();
    const QString carteira = EditCart->Text().trimmed();
    if (QueryBolOcor->Locate(QStringLiteral("bo_ocorrencia;bo_carteira"),
                             VarArrayOf({ocorrencia, carteira})))
        QueryBolOcor->Edit();
    else
        QueryBolOcor->Append();
    const auto campo = [this](const char *c) -> TField & {
        return QueryBolOcor->FieldByName(QString::fromLatin1(c));
    };
    // A record without a bank yet gives 0 here, the mark by which AtualizaBancoOcorrencias later
    // recognizes the rows still to be filled in.
    campo("bo_ban_codigo")
        .SetAsInteger(QueryCadastro->FieldByName(QStringLiteral("bolcodban")).AsInteger());
    campo("bo_ocorrencia").SetAsString(ocorrencia);
    campo("bo_descricao").SetAsString(EditOcorrDes->Text().trimmed());
    campo("bo_cartfeldor").SetAsInteger(EditCartCod->Text().trimmed().toInt());
    campo("bo_carteira").SetAsString(carteira);
    campo("bo_baixa").SetAsString(EditBaixa->Text().trimmed());
    campo("bo_sta").SetAsString(EditSta->Text().trimmed());
    campo("bo_lanc_caixa").SetAsString(EditLanCx->Text().trimmed());
    QueryBolOcor->Post();
    LimpaOcorrencia();
}

// After a row is stored the focus goes back to the first edit, so the next occurrence can be typed
// right away. After a refusal it stays where ValidaOcorrencia put it.
void TFormBoleto::ConfirmaOcorrencia()
{
    if (!ValidaOcorrencia())
        return;
    GravaOcorrencia();
    EditOcorr->SetFocus();
}

void TFormBoleto::DBGridBolCorrDblClick(QObject *)
{
    if (!QueryCadastro->EmEdicao() || !QueryBolOcor->Active() || QueryBolOcor->IsEmpty())
        return;
    // The edits and the fields are paired by position, EditCart with bo_carteira and EditOcorr
    // with bo_ocorrencia, so both lists must keep the same order.
    CarregaRegistroGridPrimeiroEdit(
        DsBolOcor, {EditCart, EditOcorr}, false,
        {QStringLiteral("bo_carteira"), QStringLiteral("bo_ocorrencia")});
}

// Fills cart_des, which is not a column of the table, with a select for each calculation of a row.
// A row without a portfolio code skips the select and shows an empty text.
void TFormBoleto::QueryBolOcorCalcFields(TDataSet &dataSet)
{
    const TField &carteira = dataSet.FieldByName(QStringLiteral("bo_cartfeldor"));
    dataSet.FieldByName(QStringLiteral("cart_des"))
        .SetAsString(carteira.IsNull()
                         ? QString()
                         : VarToStr(RetornaValorSQL(SQLDescricaoCarteira, carteira.Value())));
}
