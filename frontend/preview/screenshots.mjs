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
await page.setViewportSize({ width: 1280, height: 800 })

await page.getByRole('button', { name: 'Open settings' }).click()
const panel = page.getByRole('dialog', { name: 'Settings' })
await panel.getByRole('checkbox', { name: /Select snapshot R_202503202145/ }).click()
await page.waitForTimeout(600)
await page.screenshot({ path: `${outDir}/settings.png` })
await panel.getByRole('button', { name: 'Delete Selected' }).click()
await page.getByRole('alertdialog').waitFor()
await page.waitForTimeout(600)
await page.screenshot({ path: `${outDir}/settings-delete.png` })
// The mock refuses every deletion, so each confirmation lists one more error.
await page.getByRole('button', { name: 'Delete', exact: true }).click()
await panel.getByRole('button', { name: 'Delete Selected' }).click()
await page.getByRole('button', { name: 'Delete', exact: true }).click()
await panel.getByRole('button', { name: 'Copy' }).click()
await panel.getByText('History Graph').click()
await page.screenshot({ path: `${outDir}/settings-after.png` })
await page.keyboard.press('Escape')
await panel.waitFor({ state: 'detached' })
await page.screenshot({ path: `${outDir}/notifications-badge.png`, clip: { x: 1080, y: 0, width: 200, height: 60 } })
await page.getByRole('button', { name: /Toggle notifications/ }).click()
await page.screenshot({ path: `${outDir}/notifications.png` })
await page.setViewportSize({ width: 600, height: 800 })
await page.keyboard.press('Escape')
await page.getByRole('button', { name: 'Open settings' }).click()
await page.waitForTimeout(600)
await page.screenshot({ path: `${outDir}/settings-narrow.png` })
await browser.close()
