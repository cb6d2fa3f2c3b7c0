/*
 * Checks the filter definition object and its XML form: filling it, saving and loading it, and
 * editing its item list. The file tests fill an object or write a file by hand, pass it through
 * Salvar or Carregar, and compare raw bytes or property values; the list and property tests stay
 * in memory. Two helpers serve the comparisons, one for the stored line ends and one that flattens
 * an object into text lines. The file tests use temporary folders of their own, and the
 * failed-save test also changes process-wide settings that it must restore.
 */
#include "reports/filters/DadosRelatorioJasper.h"

#include "platform/files/XmlParse.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/ArquivoTeste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace definicao_filtros_teste {

// A document written with LF line ends, as stored: CR LF.
QByteArray Documento(const char *texto)
{
    // Replaces every LF, so a literal passed here must hold no CR of its own: "a\r\nb" would come
    // out as CR CR LF and match no stored file.
    return QByteArray(texto).replace("\n", "\r\n");
}

// Every property of every item, with its class: two definitions are the same when these are.
QStringList Conteudo(const TDadosRelatorioJasper &d)
{
    // Four header lines first, then one line per property, such as "TItemCampoData.Nome=P_DTINI".
    // The class comes from the object itself, so an item built with the wrong class shows up even
    // when ClasseItems agrees.
    QStringList linhas = {d.Nome(), d.Arquivo(), d.Jasper(), d.ClasseItems().join(',')};
    for (const TItemRelatorioJasper *item : d.Items())
        for (const TPropriedadeItem &p : item->Propriedades())
            linhas << item->ClassName() + '.' + p.Nome + '=' + item->ObterValor(p.Nome);
    return linhas;
}

// The literal ends in a line break, so the expected bodies can start straight at the Configuration
// element.
const char *const Cabecalho = R"(<?xml version="1.0" encoding="Windows-1252" standalone="no"?>
)";

// One definition and the file it must produce. The expected text is kept without the XML
// declaration, which is the same for all the cases and is put in front when comparing.
struct TCasoArquivo
{
    const char *Nome;
    // Receives an empty object; what it leaves unset must appear in the file as an empty element.
    std::function<void(TDadosRelatorioJasper &)> Monta;
    const char *Esperado; // after the declaration, LF line ends
    // Marks output with references such as &#x01;, which XML 1.0 does not allow. The strict parse
    // is skipped for it, while Carregar must still read it back.
    bool BytesDeControle = false;
};

// The stored files, byte for byte: plain ASCII, each read back unchanged; those without
// control bytes also pass a strict parse.
TEST(DadosRelatorioJasper, ArquivosGravadosByteAByte)
{
    const TCasoArquivo casos[] = {
        {"sem itens",
         [](TDadosRelatorioJasper &d) {
             // Nome is left unset to show that empty texts are written as self-closed elements and
             // that both lists carry their Count even at 0.
             d.SetArquivo("rel12.xml");
             d.SetJasper("ov_vendas");
         },
         R"(<Configuration>
  <Relatorio>
    <Nome/>
    <Arquivo>rel12.xml</Arquivo>
    <Jasper>ov_vendas</Jasper>
    <ClasseItems>
      <Count>0</Count>
    </ClasseItems>
  </Relatorio>
  <Items>
    <Count>0</Count>
  </Items>
</Configuration>
)"},
        {"acentos: Windows-1252 e UTF-8",
         [](TDadosRelatorioJasper &d) {
             auto *data = d.AdicionarCampoData();
             data->SetNome("P_DTINI");
             // The label is written from its Windows-1252 byte: "í" becomes the single reference
             // &#xed;.
             data->SetRotulo("Período");
             auto *sel = d.AdicionarCampoSelecao();
             sel->SetNome("P_SN");
             // Itens is written from its UTF-8 bytes instead: "ã" becomes the pair &#xc3;&#xa3;.
             // The line break stays a raw CR LF, not a reference, so the expected literal simply
             // breaks its line there.
             sel->SetItens("Sim\r\nNão");
             sel->SetPosX("10");
         },
         R"(<Configuration>
  <Relatorio>
    <Nome/>
    <Arquivo/>
    <Jasper/>
    <ClasseItems>
      <Item0>TItemCampoData</Item0>
      <Item1>TItemCampoSelecao</Item1>
      <Count>2</Count>
    </ClasseItems>
  </Relatorio>
  <Items>
    <Item0>
      <Nome>P_DTINI</Nome>
      <PosX/>
      <PosY/>
      <Rotulo>Per&#xed;odo</Rotulo>
      <Largura/>
    </Item0>
    <Item1>
      <Nome>P_SN</Nome>
      <PosX>10</PosX>
      <PosY/>
      <Rotulo/>
      <Largura/>
      <Itens>Sim
N&#xc3;&#xa3;o</Itens>
    </Item1>
    <Count>2</Count>
  </Items>
</Configuration>
)"},
        {"entidades e euro",
         [](TDadosRelatorioJasper &d) {
             d.SetJasper("a&b");
             auto *v = d.AdicionarCampoValor();
             // Covers the five characters with named entities in one label. The euro sign is byte
             // 80 in Windows-1252, hence &#x80; and not its Unicode number.
             v->SetRotulo("Preço & <Total> \"€\" 'x'");
             v->SetSomenteNumero("S");
             auto *b = d.AdicionarCampoBusca();
             // SQL follows the UTF-8 side like Itens: "É" gives &#xc3;&#x89;.
             b->SetSQL("select parcod, pardes from par where pardes <> 'É'");
         },
         R"(<Configuration>
  <Relatorio>
    <Nome/>
    <Arquivo/>
    <Jasper>a&amp;b</Jasper>
    <ClasseItems>
      <Item0>TItemCampoValor</Item0>
      <Item1>TItemCampoBusca</Item1>
      <Count>2</Count>
    </ClasseItems>
  </Relatorio>
  <Items>
    <Item0>
      <Nome/>
      <PosX/>
      <PosY/>
      <Rotulo>Pre&#xe7;o &amp; &lt;Total&gt; &quot;&#x80;&quot; &apos;x&apos;</Rotulo>
      <Largura/>
      <Cor/>
      <SomenteNumero>S</SomenteNumero>
    </Item0>
    <Item1>
      <Nome/>
      <PosX/>
      <PosY/>
      <Rotulo/>
      <Largura/>
      <Largura2/>
      <SQL>select parcod, pardes from par where pardes &lt;&gt; &apos;&#xc3;&#x89;&apos;</SQL>
    </Item1>
    <Count>2</Count>
  </Items>
</Configuration>
)"},
        {"byte de controle",
         [](TDadosRelatorioJasper &d) {
             auto *r = d.AdicionarCampoRadio();
             // Control characters become two-digit hexadecimal references, 1 as &#x01; and 1f as
             // &#x1f;, in the label and in Itens alike.
             r->SetRotulo(QStringLiteral("a\u0001b"));
             r->SetItens(QStringLiteral("x\u001fy"));
             r->SetAltura("40");
             r->SetQtdeColunas("2");
         },
         R"(<Configuration>
  <Relatorio>
    <Nome/>
    <Arquivo/>
    <Jasper/>
    <ClasseItems>
      <Item0>TItemCampoRadio</Item0>
      <Count>1</Count>
    </ClasseItems>
  </Relatorio>
  <Items>
    <Item0>
      <Nome/>
      <PosX/>
      <PosY/>
      <Rotulo>a&#x01;b</Rotulo>
      <Largura/>
      <Itens>x&#x1f;y</Itens>
      <Altura>40</Altura>
      <QtdeColunas>2</QtdeColunas>
    </Item0>
    <Count>1</Count>
  </Items>
</Configuration>
)",
         true},
    };
    QTemporaryDir pasta;
    for (const TCasoArquivo &c : casos) {
        SCOPED_TRACE(c.Nome);
        const QString arquivo = pasta.filePath(QStringLiteral("rel.xml"));
        // The cases share one file name, and Salvar over an existing file keeps that file's
        // element order. Without the removal a case would be compared with a mix of its own output
        // and the previous one's.
        QFile::remove(arquivo);
        TDadosRelatorioJasper dados;
        c.Monta(dados);
        dados.Salvar(arquivo);
        const QByteArray bytes = LeBytesTeste(arquivo);
        EXPECT_EQ(bytes, Documento(Cabecalho) + Documento(c.Esperado));
        // The cast matters where char is signed: a raw byte ed would be negative there and pass as
        // smaller than 128.
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(),
                                [](char b) { return static_cast<unsigned char>(b) < 128; }));
        if (!c.BytesDeControle) {
            EXPECT_NO_THROW(ParseXml(bytes));
        }

        // Loads into a new object, because a text missing from the file would leave an old value
        // in place and hide the loss.
        TDadosRelatorioJasper lido;
        lido.Carregar(arquivo);
        EXPECT_EQ(Conteudo(lido), Conteudo(dados));
    }
}

// Two items saved over a file of three: "Item0", "Item1" and Count 2 in both lists; the file's
// other elements (in its own order, one the program does not know) stay where they were.
TEST(DadosRelatorioJasper, GravarSobreArquivoMaiorPodaAsEntradas)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("rel7.xml"));
    // Items stands before Relatorio here, the reverse of what a new file gets, and Versao is the
    // element the program does not know. Both must survive the save.
    GravaBytesTeste(arquivo,
                    Documento(R"(<?xml version="1.0" encoding="Windows-1252" standalone="no"?>
<Configuration>
  <Items>
    <Item0>
      <Nome>A</Nome>
    </Item0>
    <Item1>
      <Nome>B</Nome>
    </Item1>
    <Item2>
      <Nome>C</Nome>
    </Item2>
    <Count>3</Count>
  </Items>
  <Relatorio>
    <Jasper>velho</Jasper>
    <Versao>2</Versao>
    <ClasseItems>
      <Item0>TItemCampoData</Item0>
      <Item1>TItemCampoData</Item1>
      <Item2>TItemCampoData</Item2>
      <Count>3</Count>
    </ClasseItems>
    <Arquivo>rel7.xml</Arquivo>
  </Relatorio>
</Configuration>
)"));
    TDadosRelatorioJasper dados;
    dados.Carregar(arquivo);
    ASSERT_EQ(dados.Count(), 3);
    // Takes out the middle item, so "C" moves from index 2 to 1. In the file, Item1 must then
    // change its content and Item2 must vanish, which a plain cut of the last entry would not
    // show.
    dados.RemoverItem("B");
    dados.SetJasper("novo");
    dados.Salvar(arquivo);
    // Elements already in the file are updated in place and missing ones are appended to their
    // parent. That is why Nome comes after Arquivo in Relatorio, while PosX and the rest follow
    // the Nome each item already had.
    EXPECT_EQ(LeBytesTeste(arquivo),
              Documento(R"(<?xml version="1.0" encoding="Windows-1252" standalone="no"?>
<Configuration>
  <Items>
    <Item0>
      <Nome>A</Nome>
      <PosX/>
      <PosY/>
      <Rotulo/>
      <Largura/>
    </Item0>
    <Item1>
      <Nome>C</Nome>
      <PosX/>
      <PosY/>
      <Rotulo/>
      <Largura/>
    </Item1>
    <Count>2</Count>
  </Items>
  <Relatorio>
    <Jasper>novo</Jasper>
    <Versao>2</Versao>
    <ClasseItems>
      <Item0>TItemCampoData</Item0>
      <Item1>TItemCampoData</Item1>
      <Count>2</Count>
    </ClasseItems>
    <Arquivo>rel7.xml</Arquivo>
    <Nome/>
  </Relatorio>
</Configuration>
)"));
}

// A radio entry without Altura reads back with Altura empty; an absent text leaves what the
// object held.
TEST(DadosRelatorioJasper, ElementoAusenteDeixaPropriedade)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("rel3.xml"));
    // The item's elements are out of declaration order and incomplete, so the values can only
    // arrive correctly if they are looked up by name.
    GravaBytesTeste(arquivo,
                    Documento(R"(<?xml version="1.0" encoding="Windows-1252" standalone="no"?>
<Configuration>
  <Relatorio>
    <ClasseItems>
      <Item0>TItemCampoRadio</Item0>
      <Count>1</Count>
    </ClasseItems>
  </Relatorio>
  <Items>
    <Item0>
      <QtdeColunas>3</QtdeColunas>
      <Nome>P_TIPO</Nome>
    </Item0>
    <Count>1</Count>
  </Items>
</Configuration>
)"));
    TDadosRelatorioJasper dados;
    // Set before loading, as the file has no Jasper element: the value must still be there
    // afterwards.
    dados.SetJasper("ov_antes");
    dados.Carregar(arquivo);
    ASSERT_EQ(dados.Count(), 1);
    // The class comes from the ClasseItems entry with the same number, not from the item's own
    // elements; the cast proves that the right class was built.
    const auto *radio = dynamic_cast<TItemCampoRadio *>(dados.Item(0));
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->Nome(), "P_TIPO");
    EXPECT_EQ(radio->QtdeColunas(), "3");
    EXPECT_EQ(radio->Altura(), "");
    EXPECT_EQ(dados.Jasper(), "ov_antes");
}

// Files that cannot make a definition: each refused with its message, the object left empty.
TEST(DadosRelatorioJasper, DefinicaoInvalidaDeixaObjetoVazio)
{
    // Two entries with a matching Count, so in the cases that use it the fault lies in the class
    // list alone.
    const QByteArray itensDois =
        "<Items><Item0><Nome>A</Nome></Item0><Item1/><Count>2</Count></Items>";
    const struct
    {
        const char *Nome;
        // Null and empty differ here: only a null array means that no file is written.
        QByteArray Conteudo; // inside Configuration; nothing at all for a missing file
        // Only the beginning of the message; the file's path must follow somewhere in the rest and
        // is checked apart.
        const char *Mensagem;
    } casos[] = {
        {"classes a menos",
         "<Relatorio><ClasseItems><Item0>TItemCampoData</Item0><Count>1</Count></ClasseItems>"
         "</Relatorio>" +
             itensDois,
         "Definição de filtros inválida: "},
        {"classe que não é de filtro",
         "<Relatorio><ClasseItems><Item0>TItemCampoData</Item0><Item1>TForm</Item1>"
         "<Count>2</Count></ClasseItems></Relatorio>" +
             itensDois,
         "Definição de filtros inválida: "},
        {"contagem que não é número",
         "<Relatorio><ClasseItems><Count>dois</Count></ClasseItems></Relatorio><Items><Count>dois"
         "</Count></Items>",
         "Definição de filtros inválida: "},
        {"contagem maior que as entradas",
         "<Relatorio><ClasseItems><Item0>TItemCampoData</Item0><Count>9</Count></ClasseItems>"
         "</Relatorio><Items><Count>9</Count></Items>",
         "Definição de filtros inválida: "},
        {"arquivo cortado", "<Relatorio><Jasper>x</Jasper><ClasseItems>", "Arquivo \""},
        {"arquivo ausente", QByteArray(), "Não foi possível abrir o arquivo \""},
    };
    QTemporaryDir pasta;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nome);
        const QString arquivo = pasta.filePath(QStringLiteral("rel.xml"));
        // Clears the previous case's file, without which the missing-file case would open the
        // truncated one.
        QFile::remove(arquivo);
        if (!c.Conteudo.isNull())
            GravaBytesTeste(
                arquivo, "<?xml version=\"1.0\"?>\r\n<Configuration>" + c.Conteudo +
                             (QByteArray(c.Nome) == "arquivo cortado" ? "" : "</Configuration>"));
        TDadosRelatorioJasper dados;
        // Fills the object first, text and item both, so that finding it empty afterwards proves
        // that the failed load cleared it.
        dados.SetJasper("ov_antes");
        dados.AdicionarCampoValor()->SetNome("Velho");
        try {
            dados.Carregar(arquivo);
            // Records the failure without throwing, so the checks below and the remaining cases
            // still run.
            ADD_FAILURE() << "sem erro";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.Mensagem)))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(arquivo)) << e.Message().toStdString();
        }
        EXPECT_EQ(dados.Count(), 0);
        EXPECT_TRUE(dados.ClasseItems().isEmpty());
        EXPECT_EQ(dados.Jasper(), "");
    }
}

// Moving, finding and removing by name keep ClasseItems beside Items; an unknown class adds
// nothing.
TEST(DadosRelatorioJasper, ListaDeItens)
{
    const auto monta = [](TDadosRelatorioJasper &d) {
        d.AdicionarCampoValor()->SetNome("Cliente");
        d.AdicionarCampoData()->SetNome("Data");
        d.AdicionarCampoRadio()->SetNome("Tipo");
    };
    // Gives names and classes in one text, such as "Cliente,Data /
    // TItemCampoValor,TItemCampoData". A move that changed only one of the two lists would show at
    // once.
    const auto nomes = [](const TDadosRelatorioJasper &d) {
        QStringList n;
        for (const TItemRelatorioJasper *i : d.Items())
            n << i->Nome();
        return n.join(',') + " / " + d.ClasseItems().join(',');
    };
    // Moves past either end and names that differ only in case must leave both lists as they were,
    // without an error.
    const struct
    {
        const char *Nome;
        std::function<void(TDadosRelatorioJasper &)> Faz;
        const char *Esperado;
    } casos[] = {
        {"primeiro para cima", [](auto &d) { d.SubirItem("Cliente"); },
         "Cliente,Data,Tipo / TItemCampoValor,TItemCampoData,TItemCampoRadio"},
        {"último para baixo", [](auto &d) { d.DescerItem("Tipo"); },
         "Cliente,Data,Tipo / TItemCampoValor,TItemCampoData,TItemCampoRadio"},
        {"segundo para cima", [](auto &d) { d.SubirItem("Data"); },
         "Data,Cliente,Tipo / TItemCampoData,TItemCampoValor,TItemCampoRadio"},
        {"primeiro para baixo", [](auto &d) { d.MoverItem("Cliente", 1); },
         "Data,Cliente,Tipo / TItemCampoData,TItemCampoValor,TItemCampoRadio"},
        {"nome ausente", [](auto &d) { d.SubirItem("cliente"); },
         "Cliente,Data,Tipo / TItemCampoValor,TItemCampoData,TItemCampoRadio"},
        {"remover", [](auto &d) { d.RemoverItem("Data"); },
         "Cliente,Tipo / TItemCampoValor,TItemCampoRadio"},
        {"remover com outra caixa", [](auto &d) { d.RemoverItem("DATA"); },
         "Cliente,Data,Tipo / TItemCampoValor,TItemCampoData,TItemCampoRadio"},
    };
    for (const auto &c : casos) {
        // A new object for each case, since the expected orders all start from Cliente, Data,
        // Tipo.
        TDadosRelatorioJasper d;
        monta(d);
        c.Faz(d);
        EXPECT_EQ(nomes(d).toStdString(), c.Esperado) << c.Nome;
    }

    TDadosRelatorioJasper d;
    monta(d);
    EXPECT_EQ(d.ItemPorNome("cliente"), nullptr);
    EXPECT_EQ(d.ItemPorNome("Cliente"), d.Item(0));
    try {
        d.AdicionarItem("TItemCampoMemo");
        ADD_FAILURE() << "sem erro";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Classe Não Registrada. TItemCampoMemo");
    }
    // Neither list may have grown in the refused call: a class name added before the item was
    // created would leave four names beside three items.
    EXPECT_EQ(d.Count(), 3);
    EXPECT_EQ(d.ClasseItems().size(), 3);
    // The base class, unlike the memo class above, is accepted as a kind; it just has no
    // description of its own. It goes to the end, so index 1 is still the date item.
    EXPECT_EQ(DescricaoTipoFiltro(d.AdicionarItem("TItemRelatorioJasper")), "Indefinido");
    EXPECT_EQ(DescricaoTipoFiltro(d.Item(1)), "Campo de Data ou Período");
    EXPECT_EQ(DescricaoTipoFiltro(nullptr), "Indefinido");
}

// The properties: declaration order for the file, alphabetical for the designer; an unknown
// one is refused by name.
TEST(DadosRelatorioJasper, PropriedadesDosItens)
{
    // Marks with an asterisk the properties whose Larga flag is set, so order and flag are checked
    // in one comparison.
    const auto nomes = [](const QList<TPropriedadeItem> &lista) {
        QStringList n;
        for (const auto &p : lista)
            n << p.Nome + (p.Larga ? "*" : "");
        return n.join(',').toStdString();
    };
    TItemCampoBusca busca;
    EXPECT_EQ(nomes(busca.Propriedades()), "Nome,PosX,PosY,Rotulo,Largura,Largura2,SQL*");
    EXPECT_EQ(nomes(busca.PropriedadesAlfabeticas()),
              "Largura,Largura2,Nome,PosX,PosY,Rotulo,SQL*");
    EXPECT_EQ(nomes(TItemCampoRadio().Propriedades()),
              "Nome,PosX,PosY,Rotulo,Largura,Itens*,Altura,QtdeColunas");
    EXPECT_EQ(nomes(TItemCampoValor().Propriedades()),
              "Nome,PosX,PosY,Rotulo,Largura,Cor,SomenteNumero");
    busca.DefinirValor("SQL", "select 1, 2");
    EXPECT_EQ(busca.ObterValor("SQL"), "select 1, 2");
    // A property of another kind of item is refused on writing as well as on reading, so callers
    // must ask TemPropriedade first when the kind is not known.
    EXPECT_THROW(busca.DefinirValor("Itens", "x"), Exception);
    EXPECT_THROW(busca.ObterValor("Altura"), Exception);
}

// A save that cannot be written raises the file error and leaves the old file as it was.
TEST(DadosRelatorioJasper, GravacaoQueFalhaPreservaArquivo)
{
    QTemporaryDir pasta;
    const QString sub = pasta.filePath(QStringLiteral("somente_leitura"));
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString arquivo = sub + QStringLiteral("/rel5.xml");
    TDadosRelatorioJasper antigo;
    antigo.SetJasper("ov_antigo");
    // This first save runs before any restriction is in place; its bytes are the reference for the
    // end of the test.
    antigo.Salvar(arquivo);
    const QByteArray antes = LeBytesTeste(arquivo);

    TDadosRelatorioJasper novo;
    novo.SetJasper("ov_novo");
    // Fifty named items make the new file exceed the 512-byte limit set below: the Nome elements
    // alone take over 800 bytes.
    for (int i = 0; i < 50; ++i)
        novo.AdicionarCampoValor()->SetNome(QStringLiteral("P_%1").arg(i));
    QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The superuser writes in any folder: a limit on the size of written files stands in.
    rlimit anterior{};
    getrlimit(RLIMIT_FSIZE, &anterior);
    // Going over the limit raises SIGXFSZ, which by default ends the process. Once ignored, the
    // write fails with an ordinary error that Salvar can report.
    const auto sinal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = anterior;
    // Lowers only the soft limit; the hard one stays, so an unprivileged process may raise it
    // again afterwards.
    limite.rlim_cur = 512;
    setrlimit(RLIMIT_FSIZE, &limite);
    try {
        novo.Salvar(arquivo);
        ADD_FAILURE() << "sem erro";
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.Message().startsWith("Não foi possível gravar o arquivo \"" + arquivo))
            << e.Message().toStdString();
    }
    // The limit holds for the whole process, so it is lifted before the checks and before other
    // tests write files. The signal handler goes back only after it.
    setrlimit(RLIMIT_FSIZE, &anterior);
    std::signal(SIGXFSZ, sinal);
    // The temporary folder can be removed with its content only if this one is writable again.
    QFile::setPermissions(sub,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(LeBytesTeste(arquivo), antes);
    // The folder must hold the old file and nothing else, so a partly written temporary file left
    // behind also fails the test.
    EXPECT_EQ(QDir(sub).entryList(QDir::Files), QStringList({"rel5.xml"}));
}

} // namespace definicao_filtros_teste
