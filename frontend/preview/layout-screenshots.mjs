// The main views against the mock backend at 1280x800 and 1920x1080, to compare a change that
// should not move a pixel: node preview/layout-screenshots.mjs URL OUTDIR
// (URL: `npx vite --config vite.mock.config.ts`)
import { mkdirSync } from 'node:fs'
import { launchPreviewBrowser } from './browser.mjs'

const [url = 'http://127.0.0.1:1420/', outDir = '/tmp/ovelle-shots'] = process.argv.slice(2)
mkdirSync(outDir, { recursive: true })
const browser = await launchPreviewBrowser()

for (const [width, height] of [[1280, 800], [1920, 1080]]) {
  const page = await browser.newPage({ viewport: { width, height } })
  page.on('pageerror', (error) => console.error('page error:', error))
  const shot = async (name) => {
    await page.waitForTimeout(700)
    await page.mouse.move(0, height - 1)
    await page.screenshot({ path: `${outDir}/${name}-${width}.png` })
  }
  const row = (name) => page.getByRole('row', { name, exact: true }).first()

  await page.goto(url)
  await page.getByText('Start Snapshot').waitFor()
  await shot('home')
  await page.getByRole('checkbox', { name: /Select snapshot h_/ }).click()
  await page.getByText('Compare Snapshots').click()
  await page.getByRole('combobox', { name: 'Disk' }).click()
  await page.getByRole('option').first().click()
  await shot('home-chosen')
  await page.getByRole('button', { name: 'Scan' }).click()
  await page.getByRole('button', { name: 'Back to home' }).waitFor()
  for (const name of ['srv', 'var', 'log']) {
    await row(name).click()
    await page.waitForTimeout(200)
  }
  await shot('explorer')
  await page.getByRole('button', { name: 'Back to home' }).click()
  await page.getByRole('button', { name: 'Open settings' }).click()
  const panel = page.getByRole('dialog', { name: 'Settings' })
  await panel.getByRole('checkbox', { name: /Select snapshot R_202503202145/ }).click()
  await shot('settings')
  await panel.getByRole('button', { name: 'Delete Selected' }).click()
  await page.getByRole('button', { name: 'Delete', exact: true }).click()
  await page.getByRole('alertdialog').waitFor({ state: 'detached' })
  await page.waitForTimeout(500)
  await page.keyboard.press('Escape')
  await panel.waitFor({ state: 'detached' })
  await page.waitForTimeout(500)
  await page.getByRole('button', { name: /Toggle notifications/ }).click()
  await shot('notifications')
  await page.close()
}
await browser.close()
