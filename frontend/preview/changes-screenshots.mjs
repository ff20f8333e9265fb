// Screenshots of the treemap (plain and compared), the Changes panel and Largest files against
// the real backend: node preview/changes-screenshots.mjs OVELLE_BIN FOLDER OUTDIR
// FOLDER is scanned and saved, then changed by this script (a file grown, a folder deleted, new
// files), then scanned again compared with the saved snapshot.
import { spawn } from 'node:child_process'
import { mkdirSync, mkdtempSync, readdirSync, rmSync, truncateSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { createInterface } from 'node:readline'
import { launchPreviewBrowser } from './browser.mjs'

const [ovelle, folder, outDir = '/tmp/ovelle-shots'] = process.argv.slice(2)
mkdirSync(outDir, { recursive: true })
const dataHome = mkdtempSync(path.join(tmpdir(), 'ovelle-shots-data-'))
const child = spawn(ovelle, ['--serve', '--port', '0'], { env: { ...process.env, XDG_DATA_HOME: dataHome }, stdio: ['ignore', 'pipe', 'inherit'] })
const url = await new Promise((resolve) => createInterface({ input: child.stdout }).once('line', (line) => resolve(line.trim())))
const browser = await launchPreviewBrowser()

async function scan(page, { save, compare }) {
  await page.getByRole('tab', { name: 'Custom Path' }).click()
  await page.getByPlaceholder('Enter custom path...').fill(folder)
  if (save) await page.getByRole('checkbox', { name: 'Save Snapshot' }).click()
  if (compare) {
    await page.getByRole('checkbox', { name: /^Select snapshot / }).first().click()
    await page.getByRole('checkbox', { name: 'Compare Snapshots' }).click()
  }
  await page.getByRole('button', { name: 'Scan' }).click()
  await page.getByRole('button', { name: 'Back to home' }).waitFor({ timeout: 120_000 })
  await page.locator('[role="row"][aria-level="1"]').click()
}

try {
  const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } })
  page.on('pageerror', (error) => console.error('page error:', error))
  await page.goto(url)
  await scan(page, { save: true, compare: false })
  await page.getByRole('tab', { name: 'Treemap' }).click()
  await page.waitForTimeout(2500)
  await page.screenshot({ path: `${outDir}/treemap-plain-1920.png` })
  await page.setViewportSize({ width: 1280, height: 800 })
  // Narrower, the views are tabs beside the details again, which come first.
  await page.getByRole('tab', { name: 'Treemap' }).click()
  await page.waitForTimeout(2500)
  await page.screenshot({ path: `${outDir}/treemap-plain-1280.png` })

  // Change the folder: grow its largest file, delete a folder, add new files.
  const subfolders = readdirSync(folder, { withFileTypes: true }).filter((e) => e.isDirectory()).map((e) => e.name).sort()
  rmSync(path.join(folder, subfolders[1]), { recursive: true })
  truncateSync(path.join(folder, subfolders[0], 'big.mp4'), 220 * 1024 * 1024)
  mkdirSync(path.join(folder, 'downloads'), { recursive: true })
  for (let i = 0; i < 40; i++) {
    writeFileSync(path.join(folder, 'downloads', `new-${i}.zip`), '')
    truncateSync(path.join(folder, 'downloads', `new-${i}.zip`), (i + 1) * 400_000)
  }

  await page.getByRole('button', { name: 'Back to home' }).click()
  await page.setViewportSize({ width: 1920, height: 1080 })
  await page.screenshot({ path: `${outDir}/home-1920.png` })
  await scan(page, { save: false, compare: true })
  await page.getByRole('tab', { name: 'Changes' }).click()
  await page.getByRole('region', { name: 'Changes' }).getByRole('button').first().waitFor()
  await page.screenshot({ path: `${outDir}/changes-1920.png` })
  await page.getByRole('region', { name: 'Changes' }).getByRole('button').nth(1).click()
  await page.waitForTimeout(800)
  await page.screenshot({ path: `${outDir}/changes-clicked-1920.png` })
  await page.locator('[role="row"][aria-level="1"]').click()
  await page.locator('[role="row"][aria-level="1"]').click()
  await page.getByRole('tab', { name: 'Treemap' }).click()
  await page.waitForTimeout(2500)
  const canvas = page.getByRole('region', { name: 'Treemap' }).locator('canvas')
  const box = await canvas.boundingBox()
  await page.mouse.move(box.x + box.width * 0.25, box.y + box.height * 0.3)
  await page.waitForTimeout(300)
  await page.screenshot({ path: `${outDir}/treemap-compared-1920.png` })
  await page.getByRole('tab', { name: 'Largest files' }).click()
  await page.getByRole('region', { name: 'Largest files' }).getByRole('button').first().waitFor()
  await page.screenshot({ path: `${outDir}/largest-1920.png` })

  await page.setViewportSize({ width: 1280, height: 800 })
  await page.getByRole('tab', { name: 'Changes' }).click()
  await page.waitForTimeout(800)
  await page.screenshot({ path: `${outDir}/changes-1280.png` })
  await page.getByRole('tab', { name: 'Treemap' }).click()
  await page.waitForTimeout(2500)
  await page.screenshot({ path: `${outDir}/treemap-compared-1280.png` })
  await page.getByRole('tab', { name: 'Largest files' }).click()
  await page.getByRole('region', { name: 'Largest files' }).getByRole('button').first().waitFor()
  await page.screenshot({ path: `${outDir}/largest-1280.png` })
} finally {
  await browser.close()
  child.kill('SIGTERM')
  rmSync(dataHome, { recursive: true, force: true })
}
