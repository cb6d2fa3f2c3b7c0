/*
 * Tests TServicoSalvarImagemProduto with real files in a temporary directory: first the checks its
 * constructor makes, then what Salvar does to the stored image. The helpers write and read small
 * files and turn a thrown Exception into its message, so outcomes are compared as plain values.
 * The saving test is one sequence over a shared folder, and its later expectations rely on the
 * bytes that earlier calls left there.
 */
#include "platform/rtl/Exceptions.h"
#include "products/ServicoSalvarImagemProduto.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Must return void because ASSERT_TRUE does a bare return; a failed open ends only this helper,
// and the calling test goes on. The file is closed, and so flushed, when f goes out of scope.
void Escreve(const QString &caminho, const QByteArray &conteudo)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

// The marker text keeps a file that cannot be opened apart from an empty one, which reads as an
// empty array.
QByteArray Le(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(ausente)");
}

// An empty result means that the constructor accepted the arguments; the service itself is dropped
// at once.
QString Erro(const QString &base, const QString &codigo, const QString &origem)
{
    try {
        TServicoSalvarImagemProduto s(base, codigo, origem);
        return QString();
    } catch (const Exception &e) {
        return e.Message();
    }
}

} // namespace

TEST(ServicoSalvarImagemProduto, VerificacoesNaCriacao)
{
    QTemporaryDir raiz;
    const QString base = raiz.path();
    EXPECT_EQ(Erro(QString(), QStringLiteral("1"), QStringLiteral("a.jpg")),
              QStringLiteral("Informe o Diretório Base"));
    EXPECT_EQ(Erro(base + QStringLiteral("/nada"), QStringLiteral("1"), QStringLiteral("a.jpg")),
              QStringLiteral("O Diretório Base: \"") + base +
                  QStringLiteral("/nada\" não existe ou não está acessível."));
    // The image folder is missing here too, so this message also shows that the code is checked
    // before the folder.
    EXPECT_EQ(Erro(base, QString(), QStringLiteral("a.jpg")),
              QStringLiteral("Informe o Código do produto"));
    // Without "orvalek" below the base, the image folder cannot be made (one level only).
    EXPECT_EQ(Erro(base, QStringLiteral("1"), QStringLiteral("a.jpg")),
              QStringLiteral("O Diretório de Imagens: \"") + base +
                  QStringLiteral("/orvalek/imagem\" não existe ou não está acessível e não pode "
                                 "ser criado."));
    ASSERT_TRUE(QDir(base).mkdir(QStringLiteral("orvalek")));
    // A base given the Windows way works as well; "imagem" is created.
    QString windows = base;
    windows.replace(QLatin1Char('/'), QLatin1Char('\\'));
    TServicoSalvarImagemProduto s(windows, QStringLiteral("1000100001"),
                                  QStringLiteral("C:\\fotos\\arroz.JPG"));
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/orvalek/imagem")).isDir());
    EXPECT_EQ(s.NomeArquivoOrigem(), QStringLiteral("arroz.JPG"));
    EXPECT_EQ(s.ExtensaoArquivoOrigem(), QStringLiteral(".JPG"));
    // The name is the product code plus the extension of the chosen file with its case kept, and
    // the path has forward slashes although the base came with backslashes.
    EXPECT_EQ(s.CaminhoArquivoDestino(), base + QStringLiteral("/orvalek/imagem/1000100001.JPG"));
}

TEST(ServicoSalvarImagemProduto, SalvarCopiaSubstituiOuMantem)
{
    QTemporaryDir raiz;
    const QString base = raiz.path();
    QDir(base).mkpath(QStringLiteral("orvalek/imagem"));
    QDir(base).mkpath(QStringLiteral("escolhidas"));
    const QString imagens = base + QStringLiteral("/orvalek/imagem/");
    const QString escolhidas = base + QStringLiteral("/escolhidas/");
    // Every file gets different bytes, so the content read back tells which one was copied.
    Escreve(imagens + QStringLiteral("77.jpg"), "antiga");
    Escreve(escolhidas + QStringLiteral("nova.jpg"), "nova");
    Escreve(escolhidas + QStringLiteral("77.jpg"), "homonima");
    Escreve(escolhidas + QStringLiteral("foto.jpeg"), "jpeg");

    // A file elsewhere with the target's name: nothing is copied.
    TServicoSalvarImagemProduto mesmoNome(base, QStringLiteral("77"),
                                          escolhidas + QStringLiteral("77.jpg"));
    mesmoNome.Salvar();
    EXPECT_EQ(Le(imagens + QStringLiteral("77.jpg")), QByteArray("antiga"));

    // Another file: copied over the stored one.
    TServicoSalvarImagemProduto nova(base, QStringLiteral("77"),
                                     escolhidas + QStringLiteral("nova.jpg"));
    nova.Salvar();
    EXPECT_EQ(Le(nova.CaminhoArquivoDestino()), QByteArray("nova"));

    // ".jpeg" is stored beside the old ".jpg".
    TServicoSalvarImagemProduto jpeg(base, QStringLiteral("77"),
                                     escolhidas + QStringLiteral("foto.jpeg"));
    jpeg.Salvar();
    EXPECT_EQ(Le(imagens + QStringLiteral("77.jpeg")), QByteArray("jpeg"));
    EXPECT_EQ(Le(imagens + QStringLiteral("77.jpg")), QByteArray("nova"));

    // A failed copy (the chosen file is gone) says so and keeps the stored image.
    TServicoSalvarImagemProduto falha(base, QStringLiteral("77"),
                                      escolhidas + QStringLiteral("sumiu.jpg"));
    try {
        // Construction with the missing file has already succeeded; the error comes from the copy.
        falha.Salvar();
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Não foi possível copiar a imagem para ") + imagens +
                                   QStringLiteral("77.jpg"));
    }
    EXPECT_EQ(Le(imagens + QStringLiteral("77.jpg")), QByteArray("nova"));
    // The two files are 77.jpg and 77.jpeg. Hidden files are counted as well, so a dot file left
    // by the failed copy would show.
    EXPECT_EQ(QDir(imagens).entryList(QDir::Files | QDir::Hidden).size(), 2);
}
