// What a first-time user trips over, against the real backend, at 1280x800 and 1920x1080: a
// mistyped path, a file as the path, the notifications, a compared scan with its tabs and a
// selected row, a cancelled scan, and the compared snapshot deleted while it is shown.
// node preview/first-use-screenshots.mjs OVELLE_BIN FOLDER OUTDIR (FOLDER is copied, not changed)
import { spawn } from 'node:child_process'
import { cpSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { createInterface } from 'node:readline'
import { launchPreviewBrowser } from './browser.mjs'

const [ovelle, folder, outDir = '/tmp/ovelle-shots'] = process.argv.slice(2)
mkdirSync(outDir, { recursive: true })
const browser = await launchPreviewBrowser()

async function startServer() {
  const dataHome = mkdtempSync(path.join(tmpdir(), 'ovelle-shots-data-'))
  const child = spawn(ovelle, ['--serve', '--port', '0'], { env: { ...process.env, XDG_DATA_HOME: dataHome }, stdio: ['ignore', 'pipe', 'inherit'] })
  const url = await new Promise((resolve) => createInterface({ input: child.stdout }).once('line', (line) => resolve(line.trim())))
  return { url, stop: () => { child.kill(); rmSync(dataHome, { recursive: true, force: true }) } }
}

for (const [width, height] of [[1280, 800], [1920, 1080]]) {
  const tree = mkdtempSync(path.join(tmpdir(), 'ovelle-shots-tree-'))
  cpSync(folder, tree, { recursive: true })
  const server = await startServer()
  const page = await browser.newPage({ viewport: { width, height } })
  page.on('pageerror', (error) => console.error('page error:', error))
  const shot = async (name) => {
    await page.waitForTimeout(800)
    await page.screenshot({ path: `${outDir}/${name}-${width}.png` })
  }
  const pathField = page.getByPlaceholder('Enter custom path...')
  const scanPath = async (target, { save = false, compare = false } = {}) => {
    await page.getByRole('tab', { name: 'Custom Path' }).click()
    await pathField.fill(target)
    if (save) await page.getByRole('checkbox', { name: 'Save Snapshot' }).click()
    if (compare) {
      await page.getByRole('checkbox', { name: /^Select snapshot / }).first().click()
      await page.getByRole('checkbox', { name: 'Compare Snapshots' }).click()
    }
    await page.getByRole('button', { name: 'Scan' }).click()
  }
  try {
    await page.goto(server.url)
    await scanPath(path.join(tree, 'a-folder-that-was-mistyped', 'with-a-rather-long-name-below-it', 'and-one-more'))
    await shot('path-missing')
    await scanPath(path.join(tree, readdirSync(tree).find((name) => name.startsWith('f'))))
    await shot('path-file')
    await page.getByRole('button', { name: /^Toggle notifications/ }).click()
    await shot('notifications')
    await page.keyboard.press('Escape')

    await scanPath(tree, { save: true })
    await page.getByRole('button', { name: 'Back to home' }).waitFor()
    await page.getByRole('button', { name: 'Back to home' }).click()
    // Changes since the snapshot: a folder gone, a file grown, new files.
    const folders = readdirSync(tree).filter((name) => name.startsWith('d')).sort()
    rmSync(path.join(tree, folders[1]), { recursive: true })
    writeFileSync(path.join(tree, 'grown.bin'), Buffer.alloc(3 << 20))
    for (let i = 0; i < 80; i++) writeFileSync(path.join(tree, folders[0], `new-${i}.txt`), Buffer.alloc(1000 * (i + 1)))
    await scanPath(tree, { compare: true })
    await page.getByRole('button', { name: 'Back to home' }).waitFor()
    await shot('compared')
    await page.locator('[role="row"][aria-level="1"]').click()
    await page.getByRole('row', { name: folders[0], exact: true }).click()
    await shot('compared-selected')
    await page.getByRole('tab', { name: 'Treemap' }).click()
    await shot('compared-treemap')
    const changesTab = page.getByRole('tab', { name: 'Changes' })
    if (await changesTab.count()) {
      await changesTab.click()
      await page.getByRole('listitem').first().click()
      await shot('change-clicked')
      await changesTab.click()
    }
    // The compared snapshot deleted while the explorer shows it.
    await page.getByRole('button', { name: 'Open settings' }).click()
    const panel = page.getByRole('dialog', { name: 'Settings' })
    await panel.getByRole('checkbox', { name: /^Select snapshot / }).first().click()
    await panel.getByRole('button', { name: 'Delete Selected' }).click()
    await page.getByRole('button', { name: 'Delete', exact: true }).click()
    await page.getByRole('alertdialog').waitFor({ state: 'detached' })
    await page.keyboard.press('Escape')
    await panel.waitFor({ state: 'detached' })
    await page.getByRole('row', { name: folders[2], exact: true }).click()
    await shot('compared-deleted')

    await page.getByRole('button', { name: 'Back to home' }).click()
    await scanPath('/')
    await page.waitForTimeout(1500)
    await page.getByRole('button', { name: 'Cancel' }).click()
    await page.getByRole('button', { name: 'Cancel' }).waitFor({ state: 'detached' })
    await shot('cancelled')
  } catch (error) {
    console.error(error)
    await page.screenshot({ path: `${outDir}/failed-${width}.png` })
  } finally {
    await page.close()
    server.stop()
    rmSync(tree, { recursive: true, force: true })
  }
}
await browser.close()
