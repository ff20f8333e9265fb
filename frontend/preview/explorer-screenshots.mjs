// Screenshots of the explorer against the mock backend, without and with comparison:
// node preview/explorer-screenshots.mjs URL OUTDIR (URL: `npx vite --config vite.mock.config.ts`)
import { openPreviewPage } from './browser.mjs'

const [url = 'http://127.0.0.1:1420/', outDir = '/tmp/ovelle-shots'] = process.argv.slice(2)

const { browser, page } = await openPreviewPage()
const row = (name) => page.getByRole('row', { name, exact: true }).first()

async function scan({ compare }) {
  await page.getByText('Start Snapshot').waitFor()
  if (compare) {
    await page.getByRole('checkbox', { name: /Select snapshot h_/ }).click()
    await page.getByText('Compare Snapshots').click()
  }
  await page.getByRole('combobox', { name: 'Disk' }).click()
  await page.getByRole('option').first().click()
  await page.getByRole('button', { name: 'Scan' }).click()
  await page.getByRole('button', { name: 'Back to home' }).waitFor()
}

await page.goto(url)
await scan({ compare: false })
await page.screenshot({ path: `${outDir}/explorer-closed.png` })
for (const name of ['srv', 'var', 'log', 'syslog.1']) {
  await row(name).click()
  await page.waitForTimeout(200)
}
await row('vmlinuz').hover()
await page.screenshot({ path: `${outDir}/explorer-plain.png` })

await page.getByRole('button', { name: 'Back to home' }).click()
await scan({ compare: true })
await page.getByRole('button', { name: 'Open settings' }).click()
await page.getByRole('switch', { name: 'History Graph' }).click()
await page.keyboard.press('Escape')
await page.getByRole('dialog', { name: 'Settings' }).waitFor({ state: 'detached' })
for (const name of ['srv', 'var', 'log']) {
  await row(name).click()
  await page.waitForTimeout(200)
}
await row('[deleted folder]').click()
await page.waitForTimeout(200)
await row('var').click()
await page.waitForTimeout(1500)
await row('home').hover()
await page.screenshot({ path: `${outDir}/explorer-compare.png` })

const chart = page.getByLabel('History').locator('svg.recharts-surface')
const box = await chart.boundingBox()
await page.mouse.move(box.x + box.width * 0.6, box.y + box.height / 2)
await page.waitForTimeout(300)
await page.screenshot({ path: `${outDir}/explorer-tooltip.png` })

await page.getByRole('button', { name: 'Size', exact: true }).click()
await page.getByRole('button', { name: 'Name', exact: true }).click()
await page.screenshot({ path: `${outDir}/explorer-sorted.png` })

await page.setViewportSize({ width: 1920, height: 1080 })
await page.screenshot({ path: `${outDir}/explorer-wide.png` })
await row('[deleted folder]').click()
await page.waitForTimeout(300)
await page.screenshot({ path: `${outDir}/explorer-deleted.png` })

await page.setViewportSize({ width: 760, height: 600 })
await page.screenshot({ path: `${outDir}/explorer-narrow.png` })
await browser.close()
