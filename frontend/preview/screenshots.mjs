// Screenshots of the page against the mock backend: node preview/screenshots.mjs URL OUTDIR
import { chromium } from 'playwright-core'

const [url = 'http://127.0.0.1:4173/', outDir = '/tmp/ovelle-shots'] = process.argv.slice(2)

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run'],
})
const page = await browser.newPage({ viewport: { width: 1280, height: 800 } })
await page.goto(url)
await page.getByText('Start Snapshot').waitFor()
await page.screenshot({ path: `${outDir}/home.png` })

await page.getByRole('checkbox', { name: /Select snapshot h_/ }).click()
await page.getByRole('combobox', { name: 'Disk' }).click()
await page.screenshot({ path: `${outDir}/home-select.png` })
await page.getByRole('option').first().click()
await page.getByText('Compare Snapshots').click()
await page.screenshot({ path: `${outDir}/home-chosen.png` })

await page.getByRole('button', { name: 'Scan' }).click()
await page.getByRole('status', { name: 'Loading' }).waitFor()
await page.screenshot({ path: `${outDir}/home-progress.png` })
await page.getByRole('button', { name: 'Back to home' }).waitFor()
await page.screenshot({ path: `${outDir}/explorer.png` })

await page.getByRole('button', { name: 'Back to home' }).click()
await page.getByRole('tab', { name: 'Custom Path' }).click()
await page.screenshot({ path: `${outDir}/home-custom.png` })

await page.setViewportSize({ width: 800, height: 600 })
await page.screenshot({ path: `${outDir}/home-small.png` })
await browser.close()
