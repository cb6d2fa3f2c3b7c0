/*
 * Checks how opened screens are recorded, trimmed and listed, and how message cards link to
 * screens. Most tests write hist_acesso rows with fixed dates, which makes the expected order
 * known, and then call the function under test. FormRecentesTeste stands in for the main form and
 * offers the controls the list works on. DefineFormPrincipalMenu hands that form over together
 * with a click callback, and has to be called with nullptr before the form goes out of scope.
 */
#include "MenuTestSupport.h"

#include "core/text/Texto.h"
#include "platform/db/PgLink.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollBox.h"
#include "shell/CartaoMensagem.h"
#include "shell/HistoricoAcesso.h"
#include "shell/MenuArvore.h"

#include <QLayout>

namespace {

// The first `n` form keys of the seeded menu, in code order.
QStringList ChavesSemeadas(int n)
{
    TPgParams nenhum;
    // Keys are taken from the menu table itself, so the history rows name entries that exist
    // there. A smaller menu gives a shorter list, hence the size check in the caller that needs
    // twelve.
    TPgResult r = dbvux().Exec(QStringLiteral("select menuform from menu where menuform <> '' "
                                              "and menucod < 90000 order by menucod limit %1")
                                   .arg(n)
                                   .toUtf8(),
                               nenhum);
    QStringList chaves;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        chaves << QString::fromUtf8(PQgetvalue(r.get(), i, 0));
    return chaves;
}

// The main form's parts of the recent-screens list.
class FormRecentesTeste : public TForm
{
public:
    // The code under test receives this form as a plain pointer and cannot know its members, so it
    // can reach the controls only by their names. Renaming one here would hide it.
    FormRecentesTeste()
    {
        setObjectName(QStringLiteral("FormPrincipal"));
        Arvore = new TTreeView(this);
        Arvore->SetName(QStringLiteral("TreeMenu"));
        Hist = new TPanel(this);
        Hist->SetName(QStringLiteral("Panel_hist"));
        Caixa = new TScrollBox(Hist);
        Caixa->SetName(QStringLiteral("Panel_hist_acesso"));
        Limite = new TEdit(Hist);
        Limite->SetName(QStringLiteral("EditLimRotinas"));
        Imagem = new TImage(this);
        Imagem->SetName(QStringLiteral("Image_FeldorPequeno"));
        // A filled picture gives the row images something to be compared with; a null one would
        // also match a row whose image was never set.
        QImage figura(8, 8, QImage::Format_RGB32);
        figura.fill(Qt::green);
        Imagem->SetPicture(figura);
        Mensagens = new TImageList(this);
        Mensagens->setObjectName(QStringLiteral("ImageListMensagens"));
        // Three different colours at indexes 0, 1 and 2 let a test tell which picture a card has
        // taken.
        for (Qt::GlobalColor cor : {Qt::red, Qt::yellow, Qt::blue}) {
            QPixmap p(16, 16);
            p.fill(cor);
            Mensagens->Add(p);
        }
    }

    // The rows of the list, top to bottom, by their labels' captions.
    QStringList Linhas() const
    {
        QStringList linhas;
        // Read from the layout because it holds the order on screen. Before the list is built
        // there may be no layout, and the result is then empty.
        QLayout *layout = Caixa->ClientWidget()->layout();
        for (int i = 0; layout && i < layout->count(); ++i)
            if (QWidget *painel = layout->itemAt(i)->widget())
                if (auto *rotulo = painel->findChild<TLabel *>())
                    linhas << rotulo->Caption();
        return linhas;
    }

    // All of these have this form or one of its panels as parent and are freed with it.
    TTreeView *Arvore;
    TPanel *Hist;
    TScrollBox *Caixa;
    TEdit *Limite;
    TImage *Imagem;
    TImageList *Mensagens;
};

} // namespace

TEST_F(MenuTest, MesmaTelaDuasVezesUmaLinhaComDataPosterior)
{
    RegistrarAcesso(QStringLiteral("formcli"));
    // Backdates the first access. The count alone could not tell a refreshed row from a second
    // access that was ignored, but a date after 2000-01-02 can.
    Executa(QStringLiteral("update hist_acesso set ha_data = '2000-01-01'"));
    RegistrarAcesso(QStringLiteral("formcli"));
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from hist_acesso")), 1);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from hist_acesso where ha_data > "
                                     "'2000-01-02' and ha_usuparcod = 5001")),
              1);
}

TEST_F(MenuTest, HistoricoGuardaAsDezMaisRecentesDoUsuario)
{
    const QStringList chaves = ChavesSemeadas(12);
    ASSERT_EQ(chaves.size(), 12);
    for (int i = 0; i < 12; ++i) {
        // Key i is dated i + 1 January, padded to two digits, so the twelve rows run from
        // 2024-01-01 to 2024-01-12.
        Executa(QStringLiteral("insert into hist_acesso values (5001, '%1', '2024-01-%2')")
                    .arg(chaves[i])
                    .arg(i + 1, 2, 10, QLatin1Char('0')));
        Executa(QStringLiteral("insert into hist_acesso values (5002, '%1', '2023-01-01')")
                    .arg(chaves[i]));
    }
    // Custom reports: not counted, deleted when older than the tenth newest menu access.
    Executa(QStringLiteral("insert into hist_acesso values (5001, 'relantigo', '2023-12-31'), "
                           "(5001, 'relnovo', '2024-02-01')"));
    // Another user who opened only custom reports.
    Executa(QStringLiteral("insert into hist_acesso values (5003, 'relantigo', '2020-01-01'), "
                           "(5003, 'relnovo', '2021-01-01')"));

    // The ten newest menu accesses run from 3 to 12 January, which makes 2024-01-03 the limit. The
    // custom report of 2023-12-31 falls before it and goes, the one of 2024-02-01 stays.
    LimparHistoricoAcesso();
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from hist_acesso where ha_usuparcod = 5001 "
                                     "and ha_menuform not like 'rel%'")),
              10);
    // Has no filter on the key, so it covers the old custom report as well as the two oldest menu
    // rows.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from hist_acesso where ha_usuparcod = 5001 "
                                     "and ha_data < '2024-01-03'")),
              0);
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from hist_acesso where ha_usuparcod = 5001 "
                                     "and ha_menuform = 'relnovo'")),
              1);
    // All twelve rows of this user are older than the limit and still stay, so the clean-up must
    // be confined to the session's user.
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from hist_acesso where ha_usuparcod = 5002")),
              12);

    // This user has no menu access at all, so there is no tenth newest to measure against and both
    // reports stay.
    Sessao.CodigoUsuario = 5003;
    LimparHistoricoAcesso();
    EXPECT_EQ(Inteiro(QStringLiteral("select count(*) from hist_acesso where ha_usuparcod = 5003")),
              2);
}

TEST_F(MenuTest, ListaDeTelasRecentesDoMaisNovoAoMaisVelho)
{
    const QStringList chaves = ChavesSemeadas(7);
    // Key i is dated January i + 1, so chaves[6] is the newest. Each key is also granted to ana.
    for (int i = 0; i < 7; ++i) {
        Concede(QStringLiteral("ana"), chaves[i]);
        Executa(QStringLiteral("insert into hist_acesso values (5001, '%1', '2024-01-0%2')")
                    .arg(chaves[i])
                    .arg(i + 1));
    }
    // Only this key gets a screen, because its row is the only one clicked below.
    RegistraTela(chaves[2], FormTelaTeste);

    FormRecentesTeste form;
    // The callback holds the local form by reference, which is why the last line of the test
    // withdraws it.
    DefineFormPrincipalMenu(
        &form, [&form](QObject *sender) { AbrirRotinaRecente(sender, form.Arvore, QString()); });
    MontarTelasRecentes();
    // The box was left empty, so the 5 was written by the call that built the list.
    EXPECT_EQ(form.Limite->Text(), QStringLiteral("5"));
    const QStringList linhas = form.Linhas();
    ASSERT_EQ(linhas.size(), 5);
    // Each row takes 25 and the frame 40: five rows give 165, and the three rows further down give
    // 115.
    EXPECT_EQ(form.Hist->Height(), 5 * 25 + 40);
    // Newest first: the seventh key on top, the third at the bottom.
    auto *ultimo = form.Caixa->findChild<TPanel *>(QStringLiteral("panel_") + chaves[2]);
    ASSERT_NE(ultimo, nullptr);
    // The parts of a row are named by a prefix plus the form key, so one row can be found without
    // knowing its position.
    auto *rotulo = ultimo->findChild<TLabel *>(QStringLiteral("label_") + chaves[2]);
    ASSERT_NE(rotulo, nullptr);
    EXPECT_EQ(linhas.last(), rotulo->Caption());
    EXPECT_EQ(linhas.first(),
              form.Caixa->findChild<TLabel *>(QStringLiteral("label_") + chaves[6])->Caption());
    EXPECT_TRUE(rotulo->Caption().contains(QStringLiteral(" => ")));
    // The caption must already be upper case and free of accents, so converting it again changes
    // nothing.
    EXPECT_EQ(rotulo->Caption(), RemoveAcentos(rotulo->Caption(), false, false).toUpper());
    auto *imagem = ultimo->findChild<TImage *>(QStringLiteral("image_") + chaves[2]);
    ASSERT_NE(imagem, nullptr);
    EXPECT_EQ(imagem->Picture(), form.Imagem->Picture());

    // Built again: the rows already there are not doubled.
    MontarTelasRecentes();
    EXPECT_EQ(form.Linhas().size(), 5);

    // A click on the bottom row opens its screen, records it and puts it on top.
    rotulo->OnClick(rotulo);
    ProcessaLiberacoes();
    ASSERT_TRUE(FormTelaTeste);
    EXPECT_EQ(FormTelaTeste->ChaveCriacao, chaves[2]);
    const QStringList depois = form.Linhas();
    // The click records the access with the current date, later than the January 2024 rows. The
    // key moves from the bottom to the top and the list stays at five.
    ASSERT_EQ(depois.size(), 5);
    EXPECT_EQ(depois.first(), linhas.last());
    EXPECT_EQ(!ListaPaineisRecentes.empty(), true);

    // Three rows when the box says 3.
    LiberarPaineisRecentes();
    ProcessaLiberacoes();
    // The limit is read from the box when the list is built, so it is changed before the call.
    form.Limite->SetText(QStringLiteral("3"));
    MontarTelasRecentes();
    EXPECT_EQ(form.Linhas().size(), 3);
    EXPECT_EQ(form.Hist->Height(), 3 * 25 + 40);
    DefineFormPrincipalMenu(nullptr, nullptr);
}

TEST_F(MenuTest, CartoesDeMensagem)
{
    // The first value has to agree with the cards built in the loop, which pass two link strings
    // and two lines.
    EXPECT_EQ(AlturaCartaoMensagem(2, 2), 61);
    EXPECT_EQ(AlturaCartaoMensagem(1, 0), 40);

    FormRecentesTeste form;
    // tipo behaves like a set of flags: 12 is 8 and 4 together and takes picture 2, the one of 8,
    // so 8 goes before 4. An imagem of -1 means that no picture is expected.
    struct Caso
    {
        int tipo;
        int imagem;
    } casos[] = {{8, 2}, {4, 1}, {128, 0}, {12, 2}, {0, -1}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tipo);
        // The counter runs on from card to card, so each case measures from its own starting
        // value.
        const int antes = ContadorCartoes();
        TPanel *cartao =
            CriarCartaoMensagem(form.Caixa, &form, c.tipo,
                                {QStringLiteral("Abrir clientes"), QStringLiteral("formcli")},
                                {QStringLiteral("linha 1"), QStringLiteral("linha 2")});
        // The card panel takes the first number after antes and the whole card uses ten, so cards
        // in the same box get different names.
        EXPECT_EQ(cartao->Name(), QStringLiteral("panel_nao_repetivel_%1").arg(antes + 1));
        // Two lines and one link, which counts as two strings, give 14 * 1 + 1 + 8 * 2 + 30 = 61.
        EXPECT_EQ(cartao->Height(), 61);
        auto *imagem = cartao->findChild<TImage *>();
        ASSERT_NE(imagem, nullptr);
        EXPECT_TRUE(imagem->Name().startsWith(QStringLiteral("image_nao_repetivel_")));
        // Without a matching flag the image control still exists, but it stays without a picture.
        if (c.imagem < 0)
            EXPECT_TRUE(imagem->Picture().isNull());
        else
            EXPECT_EQ(imagem->Picture(), form.Mensagens->Pixmap(c.imagem).toImage());
        // Panels card, icon, text, two lines, one link; image; three labels.
        EXPECT_EQ(ContadorCartoes() - antes, 6 + 1 + 3);
    }

    // Each link opens its own key.
    RegistraTela(QStringLiteral("formcli"), FormTelaTeste);
    TPanel *cartao = CriarCartaoMensagem(form.Caixa, &form, 8,
                                         {QStringLiteral("Clientes"), QStringLiteral("formcli"),
                                          QStringLiteral("Categorias"), QStringLiteral("formcat")},
                                         {QStringLiteral("Há clientes novos")});
    // A single line adds no step of 14, and two links count as four strings of 8 each: 0 + 1 + 32
    // + 30 = 63.
    EXPECT_EQ(cartao->Height(), 14 * 0 + 1 + 8 * 4 + 30);
    TLabel *link = nullptr;
    // The search also meets the text line and the other link, so the wanted label is picked by its
    // caption.
    for (TLabel *rotulo : cartao->findChildren<TLabel *>())
        if (rotulo->Caption() == QLatin1String("Clientes"))
            link = rotulo;
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->Font().Style() & fsUnderline);
    // Only formcli has a screen registered here, so an open FormTelaTeste shows that the link used
    // its own key and not the second link's formcat.
    link->OnClick(link);
    EXPECT_TRUE(FormTelaTeste);
}
